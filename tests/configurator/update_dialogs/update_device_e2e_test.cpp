// The configurator driven as a user would: a configuration is made, set, written into a device
// and read back from another, through the real serupdate on the simulated device and through the
// netupdate stand-in. Modal dialogs are answered by a driver, message boxes by a handler.
#include "configurator_driver.h"
#include "device_config/par_gen_file.h"
#include "icmp_allowed.h"
#include "history/update_history.h"
#include "sim_device.h"
#include "widgets/lb_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>

namespace {

// Runs whole update and read-back cycles from the main window and checks them in the device's
// memory, in the parameter file, in history.csv and in the messages shown. A click on a main
// window button opens a modal dialog and returns when that dialog is closed, so each test hands
// the driver its steps for the dialog before the click. Ports and updater settings travel in
// environment variables, which have to be set before the program that reads them starts. The
// constant is the offset in the device's "program" memory at which the serial tests read and write
// the configuration image.
constexpr uint32_t Configuration_Area = 0x24000;

// The length is passed along with the pointer, so zero bytes inside the data do not cut it short.
QByteArray Bytes(const std::vector<uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Gives each test a workspace of its own, with copies of both updaters in it and a configurator
// session running on it.
class UpdateDevice : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        // BIN_DIR has to name the folder with the built updaters. If it is unset the copy fails,
        // and the test ends here, before a session exists.
        for (const char* program : {"serupdate", "netupdate"})
            ASSERT_TRUE(QFile::copy(qEnvironmentVariable("BIN_DIR") + "/" + program, workspace.filePath(program)));
        // An updater inherits the environment of the process that starts it, so both variables are
        // in place before the session is made.
        qputenv("SERUPDATE_EXIT_WHEN_DONE", "1");
        qputenv("NETUPDATE_EXIT_WHEN_DONE", "1");
        session = std::make_unique<Configurator_Session>(workspace.path());
    }
    void TearDown() override
    {
        // The session goes first, while its workspace and its environment still exist. If SetUp
        // stopped early the pointer is null and reset() does nothing.
        session.reset();
        // EXTRA_SERIAL_PORTS is set by the tests themselves but removed here, so that a test left
        // early by an ASSERT does not pass its ports on to the next one.
        for (const char* name : {"SERUPDATE_EXIT_WHEN_DONE", "NETUPDATE_EXIT_WHEN_DONE", "EXTRA_SERIAL_PORTS"})
            qunsetenv(name);
    }
    Configurator_Window& Main() { return session->Main(); }
    ConfiguratorWindows& Windows() { return session->Windows(); }
    QString Path(const QString& name) const { return workspace.filePath(name); }

    QTemporaryDir workspace;
    std::unique_ptr<Configurator_Session> session;
};

TEST_F(UpdateDevice, SerialModelIsWrittenAndAnotherOneReadBack)
{
    // Two devices, so that the values read back later cannot be left over from what was just
    // written.
    SimDevice written({"--no-pace", "--delay", "0"});
    SimDevice other({"--no-pace", "--delay", "0"});
    // A port path with blanks in it reaches the updater whole.
    const QString writtenPort = Path("sim port A");
    ASSERT_TRUE(QFile::link(QString::fromStdString(written.Port()), writtenPort));
    const QString otherPort = QString::fromStdString(other.Port());
    qputenv("EXTRA_SERIAL_PORTS", (writtenPort + ":" + otherPort).toLocal8Bit());

    session->Create_Configuration("Plant1", "RP-M", "9600", "ODD");
    // The four flags stand in the order of the updater's operations: false, false, true, true is
    // recorded in the history as NO NO PW PR.
    session->Serial_Update(writtenPort, {false, false, true, true});
    session->Click(Main().Btn_CreateBin);
    EXPECT_EQ(session->shown, QStringList{Update_Ok_Next}) << "what comes next";
    // Emptied so that the next comparison holds the messages of the read-back alone.
    session->shown.clear();
    // A configuration with 9600 and ODD gives 05 and 02 as its first bytes, and the other 298 of
    // the 300 bytes read are zero.
    EXPECT_EQ(Bytes(written.Read("program", Configuration_Area, 300)), QByteArray("\x05\x02", 2) + QByteArray(298, '\0'));

    // All other bytes stay zero, the second one too, so the parameter file must end up with baud
    // rate 6 and parity 0 in place of the 9600 and ODD set before.
    std::vector<uint8_t> image(384, 0);
    image[0] = 6;  // 19200 bit/s, no parity
    other.Write("program", Configuration_Area, image);
    session->Choose_Model_For_Download(0);
    session->driver.Then(&Windows().FBootSer, [&, this] {
        Serial_Update_Dialog& dialog = Windows().FBootSer;
        EXPECT_FALSE(dialog.Btn_Next->isVisible());
        Select(dialog.CB_Com, otherPort);
        dialog.Btn_Update->click();
        // The dialog stays open after a run. Without reject() its modal loop would go on and the
        // click below would not return.
        dialog.reject();
    });
    session->Click(Main().Btn_Download_Conf);
    EXPECT_EQ(session->shown, (QStringList{"Do you want to overvrite the current configuration?", "Finish to read configuration"}));
    EXPECT_EQ(session->ParGen(ParGenElement::Hardware_Type), "0");
    EXPECT_EQ(session->ParGen(ParGenElement::MBus_Baudrate), "6");
    EXPECT_EQ(session->ParGen(ParGenElement::MBus_Parity), "0");

    // Both runs are in the configuration's history, from serupdate's own result records.
    const QList<History_Record> history = Read_History(Path("PROJECTS/Plant1/history.csv"));
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(QStringList({history[0].Kind, history[0].Link, history[0].Port, history[0].Operations, history[0].Verdict}),
              QStringList({"update", "serial", writtenPort, "NO NO PW PR", "OK"}));
    // Firmware is "Not Used" because both firmware operations were NO.
    EXPECT_EQ(QStringList({history[0].Init, history[0].Firmware, history[0].Project}), QStringList({"OK", "Not Used", "OK"}));
    // A SHA-256 digest has 256 bits, which makes 64 hexadecimal digits.
    EXPECT_EQ(history[0].Image_Sha256.size(), 64);
    EXPECT_EQ(QStringList({history[1].Kind, history[1].Port, history[1].Operations, history[1].Verdict}),
              QStringList({"read-back", otherPort, "NO NO NO PR", "OK"}));
    EXPECT_EQ(history[1].Device_Id, "0");

    // A run that fails is recorded as failed: the device stores a block spoilt, which the read-back
    // finds (a write is always read back).
    written.Ok("fault corrupt-write 1");
    // The last flag asks for no read-back, yet the run below fails with "Error After Read".
    session->Serial_Update(writtenPort, {false, false, true, false});
    session->Click(Main().Btn_CreateBin);
    const QList<History_Record> after = Read_History(Path("PROJECTS/Plant1/history.csv"));
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[2].Verdict, "FAILED");
    EXPECT_EQ(after[2].Project, "Error After Read");
    EXPECT_EQ(after[2].Note, "read-back differs") << "serupdate's cause, in its own words";
    // ... and said when serupdate has closed, with the lines of its record and what to do.
    ASSERT_EQ(session->shown.size(), 3) << session->shown.join("; ").toStdString();
    // The two messages of the read-back are still in the list, so this run's message has index 2.
    EXPECT_EQ(session->shown[2], "The update of the device did not end with OK. Result: FAILED\n"
                                 + Status_Lines(after[2]).join('\n')
                                 + "\nThe device does not hold what was written. Run the update again."
                                 + "\n\nUpdate History, in the main window, keeps the record of this run.");
    // kinds is a list apart from shown and was not emptied with it, so the last entry is taken and
    // not index 2.
    EXPECT_EQ(session->kinds.last(), MessageKind::Error);
}

// Runs cut short are said as well: a device that vanishes in the middle of a read-back, and a
// serupdate ended by a signal in the middle of a write, as when its window is closed.
TEST_F(UpdateDevice, RunsCutShortAreSaidWhenSerupdateHasClosed)
{
    // Each answer takes the device a while, so that the run is still going when it is cut.
    SimDevice device({"--no-pace", "--delay", "100"});
    const QString port = QString::fromStdString(device.Port());
    qputenv("EXTRA_SERIAL_PORTS", port.toLocal8Bit());
    // serupdate behind a script that leaves its process id, so that the test ends only its own.
    ASSERT_TRUE(QFile::rename(Path("serupdate"), Path("serupdate-real")));
    QFile script(Path("serupdate"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The shell writes its own process id beside the script, then exec puts the real serupdate
    // into the same process, so the id stays right for the signal. The quotes around $@ keep
    // parameters with blanks whole.
    script.write("#!/bin/sh\necho $$ > \"$0.pid\"\nexec \"$0-real\" \"$@\"\n");
    // Closing writes the buffered text out; the script must be complete before the configurator
    // starts it.
    script.close();
    // A file newly written by QFile cannot be executed until the owner's execute permission is
    // added.
    ASSERT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    session->Create_Configuration("Plant1", "RP-M", "9600", "ODD");

    // Acts once, when the device has served `requests` requests of the run.
    const auto once_served = [&](int requests, std::function<void()> act) {
        // The timer has no parent, so the caller owns it and keeps it in a unique_ptr. It refers
        // to the device, which is declared earlier in the test and so is destroyed after the
        // timer.
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [&device, timer, requests, act] {
            if (device.Counted().Requests >= requests) {
                // Stopped before acting, so the action runs once. The stopped timer also tells the
                // test later that the run really was cut.
                timer->stop();
                act();
            }
        });
        // The timer fires only while events are processed, which happens during the click that
        // waits for the run. At 5 ms there are about twenty looks within one answer of 100 ms.
        timer->start(5);
        return timer;
    };

    // The count goes on over the device's whole life, so the limit is taken from where it stands
    // now: from 0 requests, the signal would go out at the fourth.
    const int before = device.Counted().Requests;
    std::unique_ptr<QTimer> interrupt(once_served(before + 4, [this] {
        // An ASSERT in this lambda leaves only the lambda. The test itself goes on, and the checks
        // after the click show the failure.
        QFile pid(Path("serupdate.pid"));
        ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
        ASSERT_EQ(::kill(pid.readAll().trimmed().toInt(), SIGTERM), 0);
    }));
    session->Serial_Update(port, {false, false, true, true});
    session->Click(Main().Btn_CreateBin);
    // A timer still active means the limit was never reached, and then the checks below would be
    // about a run that was not cut.
    ASSERT_FALSE(interrupt->isActive()) << "the update ended before it was cut";
    QList<History_Record> history = Read_History(Path("PROJECTS/Plant1/history.csv"));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].Verdict, "INTERRUPTED");
    ASSERT_EQ(session->shown.size(), 1) << session->shown.join("; ").toStdString();
    // The status lines are built from the record just read, so message and history have to agree.
    EXPECT_EQ(session->shown[0], "The update of the device did not end with OK. Result: INTERRUPTED\n"
                                 + Status_Lines(history[0]).join('\n')
                                 + "\nThe run was stopped before its end; the device may hold part of an update. Run "
                                   "the update again."
                                 + "\n\nUpdate History, in the main window, keeps the record of this run.");
    // A run cut short is a warning, while the run that failed in the test above is reported as an
    // error.
    EXPECT_EQ(session->kinds[0], MessageKind::Warning);

    session->shown.clear();
    // The limit is worked out at this call, after the update has ended, so the first request that
    // the read-back makes triggers it.
    std::unique_ptr<QTimer> vanish(once_served(device.Counted().Requests + 1, [&device] { device.Ok("vanish"); }));
    session->Choose_Model_For_Download(0);
    session->driver.Then(&Windows().FBootSer, [this, &port] {
        Serial_Update_Dialog& dialog = Windows().FBootSer;
        Select(dialog.CB_Com, port);
        dialog.Btn_Update->click();
        dialog.reject();
    });
    session->Click(Main().Btn_Download_Conf);
    ASSERT_FALSE(vanish->isActive()) << "the read-back ended before the device vanished";
    history = Read_History(Path("PROJECTS/Plant1/history.csv"));
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[1].Verdict, "FAILED");
    // The question comes first because a configuration exists, then the result of the run, and
    // last the complaint of the reader, which has no usable image.
    EXPECT_EQ(session->shown,
              (QStringList{"Do you want to overvrite the current configuration?",
                           "The read-back of the configuration did not end with OK. Result: FAILED\n"
                               + Status_Lines(history[1]).join('\n')
                               + "\nThe port vanished (adapter pulled?). Plug it back and run the update again."
                               + "\n\nUpdate History, in the main window, keeps the record of this run.",
                           "Error in the file of configuration"}));
}

QStringList Logged_Call(const QString& log, int call)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    return call < lines.size() ? QString::fromUtf8(lines[call]).split('\t') : QStringList();
}

TEST_F(UpdateDevice, EthernetModelThroughTheNetupdateStandIn)
{
    // The dialog lets nobody on without an answered ping, so where sockets for it are denied the
    // test is skipped and not failed.
    if (!Icmp_Allowed())
        GTEST_SKIP() << "this user may open no ICMP socket to ping 127.0.0.1";
    session->Create_Configuration("EthPlant", "RP-ETH", "2400", "EVEN");
    session->driver.Then(&Windows().FBootTCP, [this] {
        Ethernet_Update_Dialog& dialog = Windows().FBootTCP;
        dialog.E_IP1->setText("127");
        dialog.E_IP2->setText("0");
        dialog.E_IP3->setText("0");
        dialog.E_IP4->setText("1");
        // Ping comes before Next, since Next goes on only after a device was found.
        dialog.Btn_Ping->click();
        EXPECT_EQ(dialog.LPing->text(), "Device Found!");
        dialog.Btn_Next->click();
        dialog.CB_Firmware->setChecked(true);
        // Each read-back box counts for itself here, so the logged operations are FW NO PW NO, a
        // mix that a serial update does not give.
        dialog.CB_Read_Firm->setChecked(false);
        dialog.CB_Conf->setChecked(true);
        dialog.CB_Read_Conf->setChecked(false);
        dialog.Btn_Update->click();
        dialog.E_IP4->setText("1\" \"--x");  // blanks and quotes start nothing
        dialog.Btn_Update->click();
        dialog.reject();
    });
    session->Click(Main().Btn_CreateBin);

    const QString log = Path("netupdate.log");
    EXPECT_EQ(Logged_Call(log, 0), (QStringList{"127.0.0.1", "2007", "FW", "NO", "PW", "NO", Path("MASTER/fw_rpeth.sim"),
                                                Path("PROJECTS/EthPlant/bin/bank_K.bin")}));
    EXPECT_EQ(Logged_Call(log, 1), QStringList{""}) << "the address with blanks and quotes started nothing";
    // netupdate tells no result: recorded with what the configurator knows, never as "OK".
    const QList<History_Record> history = Read_History(Path("PROJECTS/EthPlant/history.csv"));
    // One record for two clicks on Update: the refused address left no trace in the history.
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(QStringList({history[0].Kind, history[0].Link, history[0].Port, history[0].Firmware_File, history[0].Verdict}),
              QStringList({"update", "ethernet", "127.0.0.1", "fw_rpeth.sim", "UNKNOWN"}));
    EXPECT_EQ(session->shown, QStringList{"Error!!! Check the Ip Address"});

    // The simulated device now holds the written image; another device's values are put in.
    QFile device(Path("netupdate-device.bin"));
    ASSERT_TRUE(device.open(QIODevice::ReadWrite));
    QByteArray image = device.readAll();
    QFile written(Path("PROJECTS/EthPlant/bin/bank_K.bin"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(image, written.readAll());
    // The replacements below write up to index 523, so the size is made certain first.
    ASSERT_EQ(image.size(), 2048);
    // Four bytes take the place of four, so the later offsets do not move. 0A 01 02 03 must come
    // out as an address that begins with 10 and ends with 3.
    image.replace(40, 4, QByteArray("\x0A\x01\x02\x03", 4));
    // The lowest byte comes first: 4B is 75, and 75 times 256 is 19200. The length 4 is needed
    // because the literal begins with a zero byte and would otherwise count as empty.
    image.replace(508, 4, QByteArray("\x00\x4B\x00\x00", 4));  // 19200
    // The image holds 3 for ODD, but the parameter file gets 2, so the reader translates the value
    // and does not copy it.
    image[523] = 3;                                             // ODD
    // readAll() left the position at the end, and without the seek the image would be written
    // behind the old one.
    device.seek(0);
    device.write(image);
    device.close();

    session->shown.clear();
    session->Choose_Model_For_Download(2);
    session->driver.Then(&Windows().FBootTCP, [this] {
        Ethernet_Update_Dialog& dialog = Windows().FBootTCP;
        EXPECT_EQ(dialog.E_IP4->text(), "1") << "the address of the last Next";
        dialog.Btn_Ping->click();
        dialog.Btn_Update->click();
        dialog.reject();
    });
    session->Click(Main().Btn_Download_Conf);
    // Index 1 is the second start of the updater. It is given a firmware path although both
    // firmware operations are NO.
    EXPECT_EQ(Logged_Call(log, 1), (QStringList{"127.0.0.1", "2007", "NO", "NO", "NO", "PR", Path("MASTER/fw_rpm.sim"),
                                                Path("DOWNLOAD/bank_K.bin")}));
    EXPECT_EQ(session->shown, (QStringList{"Do you want to overvrite the current configuration?", "Finish to read configuration"}));
    EXPECT_EQ(session->ParGen(ParGenElement::Hardware_Type), "2");
    EXPECT_EQ(session->ParGen(ParGenElement::MBus_Baudrate), "6");
    EXPECT_EQ(session->ParGen(ParGenElement::MBus_Parity), "2");
    EXPECT_EQ(session->ParGen(ParGenElement::Ethernet_IP1), "10");
    EXPECT_EQ(session->ParGen(ParGenElement::Ethernet_IP4), "3");
}

}  // namespace
