// The parts of the result record that the program test cannot reach: the adapter's serial number
// from a device tree laid out as the kernel shows a USB serial adapter.

#include "outputs/result_record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The port is found by its device number, so a real character device stands for it: /dev/null's
// number is given the folders the kernel shows for a USB serial adapter's tty.
TEST(ResultRecord, AdapterSerialComesFromTheUsbDeviceAboveThePortsDevice)
{
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    const QString number = QStringLiteral("%1:%2").arg(major(null.st_rdev)).arg(minor(null.st_rdev));
    QTemporaryDir root;
    const QString usb = root.filePath("sys/devices/pci0/usb1/1-2");
    Write(usb + "/idVendor", "0403\n");
    Write(usb + "/serial", "A50285BI\n");
    const QString tty = usb + "/1-2:1.0/ttyUSB7/tty/ttyUSB7";
    QDir().mkpath(tty);
    QDir().mkpath(root.filePath("usb/dev/char"));
    ASSERT_TRUE(QFile::link(tty, root.filePath("usb/dev/char/" + number)));
    // A built-in port: a platform device without a USB device above it.
    QDir().mkpath(root.filePath("sys/devices/platform/serial8250/tty/ttyS0"));
    QDir().mkpath(root.filePath("builtin/dev/char"));
    ASSERT_TRUE(QFile::link(root.filePath("sys/devices/platform/serial8250/tty/ttyS0"), root.filePath("builtin/dev/char/" + number)));
    ASSERT_TRUE(QFile::link("/dev/null", root.filePath("usb-FTDI-port0")));
    Write(root.filePath("regular"), "");

    const QString usbSys = root.filePath("usb/dev/char");
    EXPECT_EQ(Adapter_Serial_Of("/dev/null", usbSys), "A50285BI");
    EXPECT_EQ(Adapter_Serial_Of(root.filePath("usb-FTDI-port0"), usbSys), "A50285BI") << "links are followed";
    EXPECT_EQ(Adapter_Serial_Of("/dev/null", root.filePath("builtin/dev/char")), "");
    EXPECT_EQ(Adapter_Serial_Of(root.filePath("regular"), usbSys), "") << "a file that is no device";
    EXPECT_EQ(Adapter_Serial_Of(root.filePath("missing"), usbSys), "");
}

TEST(ResultRecord, IsOneLineOfJson)
{
    Run_Result result;
    result.Started = QDateTime::currentDateTime();
    result.Status_Lines = {"INIT : OK", "FIRMWARE : Not Used", "PROJECT : OK"};
    result.Port = "/dev/tty\"odd\nname";
    const QByteArray record = Result_Record(result);
    EXPECT_EQ(record.count('\n'), 1);
    EXPECT_TRUE(record.endsWith('\n'));
}

}  // namespace
