// The port list and its monitor on devices that umockdev simulates.

#include "device_bed.h"

#include "launch/command_words.h"
#include "update_dialogs/port_monitor.h"
#include "update_dialogs/serial_ports.h"
#include "update_dialogs/update_command.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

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

// A path that is not valid UTF-8 would reach the updater as another path: it is left out and said.
TEST_F(PortList, APathThatIsNotUtf8IsLeftOutAndSaid)
{
    qputenv("EXTRA_SERIAL_PORTS", "/tmp/sim/pty1:/tmp/sim/port-\xFF:/tmp/sim/pty3");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Names(EnumPorts()), (QStringList{"/tmp/sim/pty1", "/tmp/sim/pty3"}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "configurator: EXTRA_SERIAL_PORTS entry \"/tmp/sim/port-\xEF\xBF\xBD\" left out: it is not valid UTF-8, "
              "which the updater's command line cannot carry\n");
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

}  // namespace
