#pragma once

// What the system knows of a serial port, read from udev.

#include <QString>

struct udev_device;

// A serial port and what the system knows of it, so that the user can tell one adapter from
// another. Everything but the name may be unknown (empty); the members' own defaults let a port
// be written naming only what is known.
struct Serial_Port {
    QString Name{};  // the device name, "ttyUSB0"; an EXTRA_SERIAL_PORTS entry is its whole path
    QString Node{};  // the device node udev names, "/dev/ttyUSB0"; empty when it names none
    QString Product{};
    QString Maker{};
    QString Serial_Number{};
    QString Driver{};  // said only when neither product nor maker is known

    bool operator==(const Serial_Port&) const = default;
};

// The port as udev knows it: for a USB adapter the device's own product, maker and serial number
// strings, and where it has none the names of the hardware database; the driver of the device
// behind the tty.
Serial_Port Port_Of_Device(udev_device* tty);

// "FT232R USB UART, FTDI (A50285BI)", "serial8250", or empty when nothing is known. Each string is
// made visible (Visible_Text) and, with `fieldLength` 0 or more, cut to that many characters.
QString Port_Identity(const Serial_Port& port, qsizetype fieldLength = -1);
