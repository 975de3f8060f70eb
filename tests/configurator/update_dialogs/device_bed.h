#pragma once

// The umockdev test bed of the port tests, and the devices they put in it: under umockdev-wrapper,
// udev reads the bed in place of /sys and its announcements reach udev's monitors.

#include "usb_bed.h"

#include "update_dialogs/serial_ports.h"

#include <QByteArray>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

// A built-in port as Linux before 6.5 shows it: the tty right below its platform device.
inline const char* const Built_In_Port = R"(P: /devices/platform/serial8250
E: SUBSYSTEM=platform
L: driver=../../../bus/platform/drivers/serial8250

P: /devices/platform/serial8250/tty/ttyS0
E: SUBSYSTEM=tty
E: DEVNAME=/dev/ttyS0
A: type=4
)";

inline QByteArray Ftdi_Adapter(const char* busPort, const char* tty, const char* serial)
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
