#include "update_dialogs/port_identity.h"

#include "common/visible_text.h"
#include "update_dialogs/udev_handles.h"

#include <QStringList>
#include <initializer_list>

namespace {

// Device strings often carry blanks at the end, and a string of blanks says nothing.
QString Text_Of(const char* value)
{
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

QString Attribute(udev_device* device, const char* name)
{
    return device ? Text_Of(udev_device_get_sysattr_value(device, name)) : QString();
}

QString Property(udev_device* device, const char* name)
{
    return Text_Of(udev_device_get_property_value(device, name));
}

QString First_Known(std::initializer_list<QString> candidates)
{
    for (const QString& candidate : candidates)
        if (!candidate.isEmpty())
            return candidate;
    return {};
}

// The device that drives the tty. Since Linux 6.5 the serial core puts devices of its own
// ("serial-base", driver "port") in between, which say nothing about the hardware.
udev_device* Device_Behind(udev_device* tty)
{
    udev_device* device = udev_device_get_parent(tty);
    while (device && Text_Of(udev_device_get_subsystem(device)) == QLatin1String("serial-base"))
        device = udev_device_get_parent(device);
    return device;
}

}  // namespace

Serial_Port Port_Of_Device(udev_device* tty)
{
    // A USB adapter's own strings are what is printed on it, so they come first; the hardware
    // database names the chip by its identifiers where the device has no strings.
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device");
    udev_device* behind = Device_Behind(tty);
    Serial_Port port;
    port.Name = Text_Of(udev_device_get_sysname(tty));
    port.Node = Text_Of(udev_device_get_devnode(tty));
    port.Product = First_Known(
        {Attribute(usb, "product"), Property(tty, "ID_MODEL_FROM_DATABASE"), Property(tty, "ID_MODEL")});
    port.Maker = First_Known(
        {Attribute(usb, "manufacturer"), Property(tty, "ID_VENDOR_FROM_DATABASE"), Property(tty, "ID_VENDOR")});
    port.Serial_Number = First_Known({Attribute(usb, "serial"), Property(tty, "ID_SERIAL_SHORT")});
    port.Driver = First_Known(
        {behind ? Text_Of(udev_device_get_driver(behind)) : QString(), Property(tty, "ID_USB_DRIVER")});
    return port;
}

QString Port_Identity(const Serial_Port& port, qsizetype fieldLength)
{
    QStringList names;
    for (const QString& name : {port.Product, port.Maker})
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    for (QString& name : names)
        name = Visible_Text(name, fieldLength);
    QString identity = names.isEmpty() ? Visible_Text(port.Driver, fieldLength) : names.join(QStringLiteral(", "));
    if (!port.Serial_Number.isEmpty())
        identity += (identity.isEmpty() ? QStringLiteral("(") : QStringLiteral(" ("))
            + Visible_Text(port.Serial_Number, fieldLength) + QLatin1Char(')');
    return identity;
}
