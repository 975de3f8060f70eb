// The parts of the result record that the program test cannot reach: the adapter's serial number
// from a device tree laid out as the kernel shows a USB serial adapter.

#include "sequences/result_record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(ResultRecord, AdapterSerialComesFromTheUsbDeviceAboveThePort)
{
    QTemporaryDir root;
    const QString usb = root.filePath("sys/devices/pci0/usb1/1-2");
    Write(usb + "/idVendor", "0403\n");
    Write(usb + "/serial", "A50285BI\n");
    QDir().mkpath(usb + "/1-2:1.0/ttyUSB7");
    QDir().mkpath(root.filePath("sys/class/tty/ttyUSB7"));
    ASSERT_TRUE(QFile::link(usb + "/1-2:1.0", root.filePath("sys/class/tty/ttyUSB7/device")));
    // A built-in port: a platform device without a USB device above it.
    QDir().mkpath(root.filePath("sys/devices/platform/serial8250/tty/ttyS0"));
    QDir().mkpath(root.filePath("sys/class/tty/ttyS0"));
    ASSERT_TRUE(QFile::link(root.filePath("sys/devices/platform/serial8250"), root.filePath("sys/class/tty/ttyS0/device")));
    Write(root.filePath("dev/ttyUSB7"), "");
    Write(root.filePath("dev/ttyS0"), "");
    QDir().mkpath(root.filePath("by-id"));
    ASSERT_TRUE(QFile::link(root.filePath("dev/ttyUSB7"), root.filePath("by-id/usb-FTDI-port0")));

    const QString sys = root.filePath("sys/class/tty");
    EXPECT_EQ(Adapter_Serial_Of(root.filePath("dev/ttyUSB7"), sys), "A50285BI");
    EXPECT_EQ(Adapter_Serial_Of(root.filePath("by-id/usb-FTDI-port0"), sys), "A50285BI") << "links are followed";
    EXPECT_EQ(Adapter_Serial_Of(root.filePath("dev/ttyS0"), sys), "");
    EXPECT_EQ(Adapter_Serial_Of(root.filePath("dev/missing"), sys), "");
}

TEST(ResultRecord, IsOneLineOfJsonAndFilesHashAsSha256)
{
    QTemporaryDir root;
    Write(root.filePath("image.bin"), "abc");
    EXPECT_EQ(Sha256_Of_File(root.filePath("image.bin")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256_Of_File(root.filePath("missing.bin")), "");
    Run_Result result;
    result.Started = QDateTime::currentDateTime();
    result.Status_Lines = {"INIT : OK", "FIRMWARE : Not Used", "PROJECT : OK"};
    result.Port = "/dev/tty\"odd\nname";
    const QByteArray record = Result_Record(result);
    EXPECT_EQ(record.count('\n'), 1);
    EXPECT_TRUE(record.endsWith('\n'));
}

}  // namespace
