// The port list, its monitor and the serial update dialog on devices that umockdev simulates. The
// test program runs under umockdev-wrapper: udev then reads the test bed in place of /sys, and the
// test bed's announcements reach udev's monitors as udev's own would.

#include "launch_probe.h"
#include "usb_bed.h"

#include "common/program_values.h"
#include "launch/command_words.h"
#include "localisation/language.h"
#include "history/update_history.h"
#include "update_dialogs/port_monitor.h"
#include "update_dialogs/serial_ports.h"
#include "update_dialogs/serial_update_dialog.h"
#include "update_dialogs/update_command.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A built-in port as Linux before 6.5 shows it: the tty right below its platform device.
const char* const Built_In_Port = R"(P: /devices/platform/serial8250
E: SUBSYSTEM=platform
L: driver=../../../bus/platform/drivers/serial8250

P: /devices/platform/serial8250/tty/ttyS0
E: SUBSYSTEM=tty
E: DEVNAME=/dev/ttyS0
A: type=4
)";

QByteArray Ftdi_Adapter(const char* busPort, const char* tty, const char* serial)
{
    return QByteArray::fromStdString(Usb_Bed::Description(Usb_Adapter{busPort, tty, serial}));
}

// The umockdev test bed: devices added to it are seen by udev in this process, and it goes with
// the test.
class Device_Bed : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Usb_Bed::Preloaded()) << "the test program runs under umockdev-wrapper";
        qunsetenv("EXTRA_SERIAL_PORTS");
        Renew();
    }
    void TearDown() override { qunsetenv("EXTRA_SERIAL_PORTS"); }
    // An empty test bed in place of the one before.
    void Renew()
    {
        Bed.reset();
        Bed = std::make_unique<Usb_Bed>();
    }
    void Add(const QByteArray& description) { ASSERT_NO_THROW(Bed->Add(description.toStdString())); }
    void Pull(const char* busPort, const char* tty) { Bed->Pull(Usb_Adapter{busPort, tty}); }
    static QStringList Names(const QList<Serial_Port>& ports)
    {
        QStringList names;
        for (const Serial_Port& port : ports)
            names.append(port.Name);
        return names;
    }

    std::unique_ptr<Usb_Bed> Bed;
};

using PortList = Device_Bed;

TEST_F(PortList, ListsRealPortsInNumericOrderThenTheExtraPaths)
{
    // Terminals without a device behind them, and legacy ttyS entries without a UART (type 0).
    for (const char* name : {"tty0", "console", "ptmx"})
        Add(QByteArray("P: /devices/virtual/tty/") + name + "\nE: SUBSYSTEM=tty\n");
    Add("P: /devices/platform/serial8250\nE: SUBSYSTEM=platform\n");
    for (const auto& [name, type] : {std::pair{"ttyS0", "4"}, {"ttyS1", "0"}, {"ttyS10", "4"}, {"ttyS2", "4\n"}})
        Add(QByteArray("P: /devices/platform/serial8250/tty/") + name + "\nE: SUBSYSTEM=tty\nA: type=" + type + "\n");
    Add(Ftdi_Adapter("1-3", "ttyUSB1", "B1"));
    Add(Ftdi_Adapter("1-2", "ttyUSB0", "B0"));
    Add("P: /devices/pci0000:00/0000:00:14.0/usb1/1-4\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n\n"
        "P: /devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n\n"
        "P: /devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0/tty/ttyACM0\nE: SUBSYSTEM=tty\n");
    qputenv("EXTRA_SERIAL_PORTS", "/tmp/sim/pty1::/dev/ttyUSB0:/tmp/sim/pty2:/tmp/sim/pty1");
    EXPECT_EQ(Names(EnumPorts()), (QStringList{"ttyACM0", "ttyS0", "ttyS2", "ttyS10", "ttyUSB0", "ttyUSB1",
                                               "/tmp/sim/pty1", "/dev/ttyUSB0", "/tmp/sim/pty2"}));
}

// The updater's command line groups with double quotes and has no way to carry one: a port path
// with a blank is quoted and arrives whole, one with a double quote is not offered at all.
TEST_F(PortList, PortPathsReachTheUpdaterWholeOrAreLeftOutAndSaid)
{
    for (const QString& port : {QStringLiteral("/tmp/sim port/pty 1"), QStringLiteral("/tmp/tab\tport"),
                                QStringLiteral("/dev/ttyUSB0")}) {
        const QStringList words
            = Split_Command_Line(Serial_Parameter(port, Operations{}, "/c/my MASTER", "/c/my img.bin", 2).Parameter);
        EXPECT_EQ(words, (QStringList{port, "FW", "FR", "PW", "PR", "/c/my MASTER/", "/c/my img.bin", "2"}));
    }
    qputenv("EXTRA_SERIAL_PORTS", "/tmp/sim port/pty1:/tmp/\"quoted\"/pty2:/tmp/sim/pty3");
    testing::internal::CaptureStderr();
    const QList<Serial_Port> ports = EnumPorts();
    EXPECT_EQ(Names(ports), (QStringList{"/tmp/sim port/pty1", "/tmp/sim/pty3"}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "configurator: EXTRA_SERIAL_PORTS entry \"/tmp/\"quoted\"/pty2\" left out: the updater's command line "
              "cannot carry a double quote in a port name\n");
    EXPECT_EQ(Port_Label(ports[0], [](const QString&) { return true; }), "/tmp/sim port/pty1")
        << "an extra path is shown as it is";
}

TEST_F(PortList, NoPortsGiveAnEmptyList)
{
    Add("P: /devices/virtual/tty/tty0\nE: SUBSYSTEM=tty\n");
    EXPECT_TRUE(EnumPorts().isEmpty());
}

struct IdentityCase {
    const char* name;
    QByteArray devices;
    const char* label;
};

// Which of udev's facts name the port, each case one kind of device.
TEST_F(PortList, EachPortSaysWhatTheSystemKnowsOfIt)
{
    const QByteArray usb = "/devices/pci0000:00/0000:00:14.0/usb1/1-2";
    const QByteArray usbParents = "P: " + usb + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nA: idVendor=1a86\nA: idProduct=7523\n\n"
                                  "P: " + usb + "/1-2:1.0\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n\n";
    const QByteArray usbSerialTty = "P: " + usb + "/1-2:1.0/ttyUSB0\nE: SUBSYSTEM=usb-serial\n\n"
                                    "P: " + usb + "/1-2:1.0/ttyUSB0/tty/ttyUSB0\nE: SUBSYSTEM=tty\n";
    const IdentityCase cases[] = {
        {"the adapter's own strings before the database's names", Ftdi_Adapter("1-2", "ttyUSB0", "A50285BI"),
         "ttyUSB0 \u2014 FT232R USB UART, FTDI (A50285BI)"},
        {"the database's names for an adapter without strings",
         usbParents + usbSerialTty + "E: ID_VENDOR=1a86\nE: ID_MODEL=7523\nE: ID_VENDOR_FROM_DATABASE=QinHeng Electronics\n"
                                     "E: ID_MODEL_FROM_DATABASE=CH340 serial converter\nE: ID_USB_DRIVER=ch341\n",
         "ttyUSB0 \u2014 CH340 serial converter, QinHeng Electronics"},
        {"udev's identifiers where the database knows nothing",
         usbParents + usbSerialTty + "E: ID_VENDOR=1a86\nE: ID_MODEL=7523\nE: ID_SERIAL_SHORT=0001\n",
         "ttyUSB0 \u2014 7523, 1a86 (0001)"},
        {"udev's USB driver where sysfs names none", usbParents + usbSerialTty + "E: ID_USB_DRIVER=ch341\n",
         "ttyUSB0 \u2014 ch341"},
        {"the driver of the interface behind an ACM port",
         "P: " + usb + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nA: manufacturer=  \n\n"
         "P: " + usb + "/1-2:1.0\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nL: driver=../../../../../../bus/usb/drivers/cdc_acm\n\n"
         "P: " + usb + "/1-2:1.0/tty/ttyACM0\nE: SUBSYSTEM=tty\n",
         "ttyACM0 \u2014 cdc_acm"},
        {"the driver of a built-in port", Built_In_Port, "ttyS0 \u2014 serial8250"},
        {"past the serial core's own devices of Linux 6.5 on",
         "P: /devices/pnp0/00:00\nE: SUBSYSTEM=pnp\nL: driver=../../../bus/pnp/drivers/serial\n\n"
         "P: /devices/pnp0/00:00/00:00:0\nE: SUBSYSTEM=serial-base\nL: driver=../../../../bus/serial-base/drivers/ctrl\n\n"
         "P: /devices/pnp0/00:00/00:00:0/00:00:0.0\nE: SUBSYSTEM=serial-base\n"
         "L: driver=../../../../../bus/serial-base/drivers/port\n\n"
         "P: /devices/pnp0/00:00/00:00:0/00:00:0.0/tty/ttyS0\nE: SUBSYSTEM=tty\nA: type=4\n",
         "ttyS0 \u2014 serial"},
        {"a port nothing is known of",
         "P: /devices/platform/serial8250\nE: SUBSYSTEM=platform\n\n"
         "P: /devices/platform/serial8250/tty/ttyS3\nE: SUBSYSTEM=tty\nA: type=4\n",
         "ttyS3"},
    };
    for (const IdentityCase& c : cases) {
        Renew();
        Add(c.devices);
        const QList<Serial_Port> ports = EnumPorts();
        ASSERT_EQ(ports.size(), 1) << c.name;
        EXPECT_EQ(Port_Label(ports[0], [](const QString&) { return true; }), QString::fromUtf8(c.label)) << c.name;
    }
}

TEST_F(PortList, MonitorSaysWhenATtyComesOrGoesWhileStarted)
{
    Port_Monitor monitor;
    QSignalSpy changes(&monitor, &Port_Monitor::Ports_Changed);
    ASSERT_TRUE(monitor.Start());
    EXPECT_TRUE(monitor.Start()) << "a second start keeps the first";
    Add(Ftdi_Adapter("1-2", "ttyUSB0", "A1"));
    ASSERT_TRUE(changes.wait(1000)) << "no word of the adapter plugged in";
    const int afterPlug = static_cast<int>(changes.size());
    Pull("1-2", "ttyUSB0");
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes.size() > afterPlug; }, 1000)) << "no word of the adapter pulled out";
    monitor.Stop();
    EXPECT_FALSE(monitor.Running());
}

// The serial update dialog, open while adapters are plugged in and pulled out.
class PortDialog : public Device_Bed {
protected:
    void SetUp() override
    {
        Device_Bed::SetUp();
        Load_Default_Texts(Program_Values());
        Start_Bare();
    }
    // Only the built-in port, and no port of an earlier run.
    void Start_Bare()
    {
        Renew();
        Program_Values().Last_Port.clear();
        Add(Built_In_Port);
    }
    std::unique_ptr<Serial_Update_Dialog> Open(int typeForm)
    {
        auto dialog = std::make_unique<Serial_Update_Dialog>();
        dialog->Type_Form = typeForm;
        dialog->show();
        return dialog;
    }
    static QComboBox* List(Serial_Update_Dialog& dialog) { return dialog.findChild<QComboBox*>(); }
    static QStringList Labels(Serial_Update_Dialog& dialog)
    {
        QStringList labels;
        for (int i = 0; i < List(dialog)->count(); ++i)
            labels.append(List(dialog)->itemText(i));
        return labels;
    }
    static QString Chosen(Serial_Update_Dialog& dialog) { return List(dialog)->currentData().toString(); }
    // Waits up to a second, the time a user may wait for a plugged adapter to show.
    static bool Shows(Serial_Update_Dialog& dialog, const QStringList& labels)
    {
        return QTest::qWaitFor([&] { return Labels(dialog) == labels; }, 1000);
    }
    static void Choose(Serial_Update_Dialog& dialog, const QString& path)
    {
        QComboBox* list = List(dialog);
        list->setCurrentIndex(list->findData(path));
    }

    const QString Built_In = QStringLiteral("ttyS0 \u2014 serial8250");
    const QString First_Adapter = QStringLiteral("ttyUSB0 \u2014 FT232R USB UART, FTDI (A50285BI)");
    const QString Second_Adapter = QStringLiteral("ttyUSB1 \u2014 FT232R USB UART, FTDI (B7)");
};

TEST_F(PortDialog, ListFollowsThePlugAndKeepsTheChosenPort)
{
    for (int typeForm : {0, 1}) {
        SCOPED_TRACE(typeForm == 0 ? "update" : "read-back");
        Start_Bare();
        auto dialog = Open(typeForm);
        ASSERT_EQ(Labels(*dialog), QStringList{Built_In}) << Labels(*dialog).join(" | ").toStdString();

        Add(Ftdi_Adapter("1-2", "ttyUSB0", "A50285BI"));
        ASSERT_TRUE(Shows(*dialog, {Built_In, First_Adapter})) << Labels(*dialog).join(" | ").toStdString();
        EXPECT_EQ(List(*dialog)->itemData(1).toString(), "/dev/ttyUSB0") << "the updater is given the device path";
        EXPECT_EQ(Chosen(*dialog), "/dev/ttyS0") << "a port plugged in does not take the choice";

        Choose(*dialog, "/dev/ttyUSB0");
        Add(Ftdi_Adapter("1-3", "ttyUSB1", "B7"));
        ASSERT_TRUE(Shows(*dialog, {Built_In, First_Adapter, Second_Adapter}));
        EXPECT_EQ(Chosen(*dialog), "/dev/ttyUSB0");

        Pull("1-3", "ttyUSB1");
        ASSERT_TRUE(Shows(*dialog, {Built_In, First_Adapter}));
        EXPECT_EQ(Chosen(*dialog), "/dev/ttyUSB0") << "the chosen port stays chosen while it is there";

        Pull("1-2", "ttyUSB0");
        ASSERT_TRUE(Shows(*dialog, {Built_In})) << Labels(*dialog).join(" | ").toStdString();
        EXPECT_EQ(Chosen(*dialog), "/dev/ttyS0");
    }
}

TEST_F(PortDialog, AnOpeningChoosesThePortOfTheLastRunWhileItIsThere)
{
    Add(Ftdi_Adapter("1-2", "ttyUSB0", "A50285BI"));
    Program_Values().Last_Port = "/dev/ttyUSB0";
    auto dialog = Open(0);
    EXPECT_EQ(Chosen(*dialog), "/dev/ttyUSB0");

    // A port looked at but not used counts only while the dialog is open.
    Choose(*dialog, "/dev/ttyS0");
    dialog->hide();
    dialog->show();
    EXPECT_EQ(Chosen(*dialog), "/dev/ttyUSB0");

    dialog->hide();
    Pull("1-2", "ttyUSB0");
    dialog->show();
    EXPECT_EQ(Labels(*dialog), QStringList{Built_In}) << Labels(*dialog).join(" | ").toStdString();
    EXPECT_EQ(Chosen(*dialog), "/dev/ttyS0");

    // Plugged in again while the dialog is open, the last run's port does not take the choice
    // that the user holds.
    Add(Ftdi_Adapter("1-2", "ttyUSB0", "A50285BI"));
    ASSERT_TRUE(Shows(*dialog, {Built_In, First_Adapter}));
    EXPECT_EQ(Chosen(*dialog), "/dev/ttyS0");
}

// An adapter whose own strings are as hostile as a device can make them: udev hands them on as
// they are, and the list must show none of them raw.
TEST_F(PortDialog, AnAdaptersHostileStringsShowAsEscapesCutAndWholeInTheHint)
{
    const QByteArray usb = "/devices/pci0000:00/0000:00:14.0/usb1/1-2";
    // An escape sequence and a line end that would make a second entry.
    const QByteArray product = "\x1b[2J\x1b[H\r\nttyS9 \xe2\x80\x94 fake FT232R USB UART adapter";
    const QByteArray maker = "FTDI\xe2\x80\xae" "evil";  // a right-to-left override
    const QByteArray serial(3000, 'S');
    Add("P: " + usb + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nH: product=" + product.toHex()
        + "\nH: manufacturer=" + maker.toHex() + "\nH: serial=" + serial.toHex() + "\n\n"
        "P: " + usb + "/1-2:1.0\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n\n"
        "P: " + usb + "/1-2:1.0/ttyUSB0\nE: SUBSYSTEM=usb-serial\n\n"
        "P: " + usb + "/1-2:1.0/ttyUSB0/tty/ttyUSB0\nE: SUBSYSTEM=tty\nE: DEVNAME=/dev/ttyUSB0\n");
    auto dialog = Open(0);
    QComboBox* list = List(*dialog);
    const int entry = list->findData("/dev/ttyUSB0");
    ASSERT_GE(entry, 0) << Labels(*dialog).join(" | ").toStdString();

    const QString shownProduct = "\\x1B[2J\\x1B[H\\x0D\\x0AttyS9 \u2014 fake FT232R USB UART adapter";
    const QString shownMaker = "FTDI\\u202Eevil";
    const QString ellipsis(QChar(0x2026));
    EXPECT_EQ(list->itemText(entry), "ttyUSB0 \u2014 " + shownProduct.left(Shown_Field_Length - 1) + ellipsis + ", "
                                         + shownMaker + " (" + QString(Shown_Field_Length - 1, 'S') + ellipsis + ")");
    const QString hint = "ttyUSB0 \u2014 " + shownProduct + ", " + shownMaker + " (" + QString(3000, 'S') + ")";
    EXPECT_EQ(list->itemData(entry, Qt::ToolTipRole).toString(), hint);
    Choose(*dialog, "/dev/ttyUSB0");
    EXPECT_EQ(list->toolTip(), hint) << "the closed list's hint is the chosen entry's";
}

// The serial update dialog started on ports that udev lists, with a program of the tests' own in
// place of serupdate that records how it was started.
class PortRuns : public PortDialog {
protected:
    void SetUp() override
    {
        PortDialog::SetUp();
        ASSERT_TRUE(workspace.isValid());
        ProgramValues& values = Program_Values();
        values.Exe_Dir = workspace.path();
        values.Master_Dir = workspace.filePath("MASTER");
        values.Download_Dir = workspace.filePath("DOWNLOAD");
        values.Project_Dir = workspace.filePath("PROJECTS/Plant1");
        values.ParGen_Path = values.Project_Dir + "/ParGen.xml";
        for (const QString& folder : {values.Master_Dir, values.Download_Dir, values.Project_Dir + "/bin"})
            ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(ProbeLog::Program(), workspace.filePath("serupdate")));
        Set_Message_Handler([this](MessageKind, const QString& text) {
            shown.append(text);
            return MessageAnswer::Yes;
        });
    }
    void TearDown() override
    {
        Set_Message_Handler({});
        Program_Values().Project_Dir.clear();
        PortDialog::TearDown();
    }
    void Update_Through(Serial_Update_Dialog& dialog, const QString& path)
    {
        Choose(dialog, path);
        ASSERT_EQ(Chosen(dialog), path);
        dialog.Btn_Next->click();
        dialog.Btn_Update->click();
    }

    QTemporaryDir workspace;
    ProbeLog log;
    QStringList shown;
};

// udev may name a node with a double quote (a simulated bed can); the updater's command line could
// not carry it.
TEST_F(PortRuns, APortNodeWithADoubleQuoteStartsNothingAndIsNamed)
{
    Add("P: /devices/platform/serial8250/tty/ttyS1\nE: SUBSYSTEM=tty\nE: DEVNAME=/dev/tty\"S1\nA: type=4\n");
    for (int typeForm : {0, 1}) {
        SCOPED_TRACE(typeForm == 0 ? "update" : "read-back");
        shown.clear();
        auto dialog = Open(typeForm);
        ASSERT_GE(List(*dialog)->findData("/dev/tty\"S1"), 0) << Labels(*dialog).join(" | ").toStdString();
        if (typeForm == 0) {
            Update_Through(*dialog, "/dev/tty\"S1");
        } else {
            Choose(*dialog, "/dev/tty\"S1");
            dialog->Btn_Update->click();
        }
        EXPECT_EQ(shown, QStringList{"The updater was not started: its command line cannot carry this path:\n"
                                     "/dev/tty\"S1\nIt holds a double quote."});
        EXPECT_TRUE(log.Calls().isEmpty());
        EXPECT_TRUE(Program_Values().Last_Port.isEmpty()) << "a port nothing was started on is not kept";
    }
}

// The adapter is pulled out while the updater runs: serupdate, looking for it at its end, finds
// nothing behind the port and records an empty serial number. The record keeps the one the
// adapter had when the run started.
TEST_F(PortRuns, AnAdapterPulledDuringTheRunIsRecordedWithItsSerialNumber)
{
    Add(Ftdi_Adapter("1-2", "ttyUSB0", "A50285BI"));
    const QString pulled = workspace.filePath("pulled");
    qputenv("LAUNCH_PROBE_WAIT_FOR", pulled.toLocal8Bit());
    qputenv("LAUNCH_PROBE_RESULT",
            R"({"time":"2026-01-01T10:00:00+01:00","port":"/dev/ttyUSB0","adapter_serial":"","operations":"FW FR PW PR",)"
            R"("hardware_type":0,"device_id":0,"firmware_file":"fw_rpm.sim","firmware_sha256":"","image_sha256":"",)"
            R"("status":["INIT : OK","FIRMWARE : Error","PROJECT : Waiting..."],"verdict":"FAILED","duration_ms":900})");
    auto dialog = Open(0);
    // Once the updater runs, the adapter goes; then the updater may end.
    QTimer pull;
    QObject::connect(&pull, &QTimer::timeout, [&] {
        if (log.Calls().isEmpty())
            return;
        pull.stop();
        Pull("1-2", "ttyUSB0");
        QFile file(pulled);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    });
    pull.start(10);
    Update_Through(*dialog, "/dev/ttyUSB0");
    ASSERT_EQ(log.Calls().size(), 1);
    EXPECT_FALSE(pull.isActive()) << "the adapter was not pulled during the run";

    const QList<History_Record> history = Read_History(Program_Values().Project_Dir + "/" + History_File_Name);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(QStringList({history[0].Port, history[0].Adapter_Serial, history[0].Verdict}),
              QStringList({"/dev/ttyUSB0", "A50285BI", "FAILED"}));
    // The failed run is said once the updater has ended, with the lines of its record.
    EXPECT_EQ(shown, QStringList{"The update of the device did not end with OK. Result: FAILED\nINIT : OK\n"
                                 "FIRMWARE : Error\nPROJECT : Waiting...\n\n"
                                 "Update History, in the main window, keeps the record of this run."});
}

}  // namespace
