#include "update_dialogs/serial_ports.h"

#include "common/program_values.h"
#include "common/visible_text.h"
#include "serial/port_holder.h"
#include "update_dialogs/udev_handles.h"
#include "update_dialogs/update_command.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace {

// Ports sort by their name's stem, then by its number: ttyS2 before ttyS10.
std::pair<QString, int> Port_Order(const QString& name)
{
    qsizetype stem = name.size();
    while (stem > 0 && name.at(stem - 1).isDigit())
        --stem;
    return {name.left(stem), name.mid(stem).toInt()};
}

// A path that is not valid UTF-8 cannot be given to the updater: its command line is text, and the
// path would arrive as another one. Such a port is left out of the list and said.
bool Is_Utf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

void Say_Left_Out(const char* what, QByteArrayView path)
{
    std::fprintf(stderr,
                 "configurator: %s \"%s\" left out: it is not valid UTF-8, which the updater's command line cannot "
                 "carry\n",
                 what, Visible_Text(QString::fromUtf8(path)).toLocal8Bit().constData());
}

// A tty of the serial core (ttyS and the like) has a "type" attribute; 0 means the driver found
// no UART there, as for most of the legacy ttyS entries.
bool Has_Real_Uart(udev_device* tty)
{
    const char* type = udev_device_get_sysattr_value(tty, "type");
    return !type || QByteArray(type).trimmed() != "0";
}

QList<Serial_Port> Probed_Ports()
{
    const Udev context(udev_new());
    const Udev_Enumerate ttys(context ? udev_enumerate_new(context.get()) : nullptr);
    if (!ttys || udev_enumerate_add_match_subsystem(ttys.get(), "tty") < 0
        || udev_enumerate_scan_devices(ttys.get()) < 0)
        return {};
    QList<Serial_Port> ports;
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(ttys.get()))
    {
        const Udev_Device tty(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        // Virtual terminals and pseudo-terminals have no device behind them.
        if (!tty || !udev_device_get_parent(tty.get()) || !Has_Real_Uart(tty.get()))
            continue;
        const char* node = udev_device_get_devnode(tty.get());
        const char* name = udev_device_get_sysname(tty.get());
        if (!Is_Utf8(name ? name : "") || !Is_Utf8(node ? node : ""))
            Say_Left_Out("port", node ? node : name);
        else
            ports.append(Port_Of_Device(tty.get()));
    }
    std::sort(ports.begin(), ports.end(),
              [](const Serial_Port& a, const Serial_Port& b) { return Port_Order(a.Name) < Port_Order(b.Name); });
    return ports;
}

}  // namespace

QList<Serial_Port> EnumPorts()
{
    QList<Serial_Port> ports = Probed_Ports();
    // An environment entry holds no NUL character and empty ones are skipped: a double quote is
    // all that can make one unfit.
    for (const QByteArray& entry : qgetenv("EXTRA_SERIAL_PORTS").split(':')) {
        if (entry.isEmpty())
            continue;
        if (!Is_Utf8(entry)) {
            Say_Left_Out("EXTRA_SERIAL_PORTS entry", entry);
            continue;
        }
        const QString path = QString::fromUtf8(entry);
        if (Command_Word_Fault(path) != Word_Fault::None)
            std::fprintf(stderr,
                         "configurator: EXTRA_SERIAL_PORTS entry \"%s\" left out: the updater's command line cannot "
                         "carry a double quote in a port name\n",
                         Visible_Text(path).toLocal8Bit().constData());
        else if (std::none_of(ports.cbegin(), ports.cend(), [&](const Serial_Port& port) { return port.Name == path; }))
            ports.append(Serial_Port{.Name = path});
    }
    return ports;
}

QString Port_Device_Path(const Serial_Port& port)
{
    if (!port.Node.isEmpty())
        return port.Node;
    return port.Name.startsWith(QLatin1Char('/')) ? port.Name : QStringLiteral("/dev/") + port.Name;
}

bool May_Open_Port(const QString& devicePath)
{
    const QByteArray path = QFile::encodeName(devicePath);
    return ::access(path.constData(), R_OK | W_OK) == 0 || (errno != EACCES && errno != EPERM);
}

QString Adapter_Serial_At(const QString& devicePath)
{
    for (const Serial_Port& port : Probed_Ports())
        if (Port_Device_Path(port) == devicePath)
            return port.Serial_Number;
    return {};
}

std::optional<QString> Port_Held_By_Path(const QString& devicePath)
{
    const std::optional<Port_Holder> holder = Port_Held_By(QFile::encodeName(devicePath).toStdString());
    if (!holder)
        return std::nullopt;
    return holder->Pid > 0 ? QString::fromLocal8Bit(Holder_Text(*holder)) : QString();
}

QString Port_Label(const Serial_Port& port, const std::function<bool(const QString&)>& mayOpen, qsizetype fieldLength,
                   const std::function<std::optional<QString>(const QString&)>& heldBy)
{
    const QString identity = Port_Identity(port, fieldLength);
    const QString name = Visible_Text(port.Name);
    const QString label = identity.isEmpty() ? name : name + QStringLiteral(" \u2014 ") + identity;
    const QString path = Port_Device_Path(port);
    if (!mayOpen(path))
        return label + Text(Text_Port_No_Access);
    const std::optional<QString> holder = heldBy(path);
    if (!holder)
        return label;
    return label + (holder->isEmpty() ? Text(Text_Port_In_Use) : Text(Text_Port_In_Use_By).arg(Visible_Text(*holder)));
}

int Port_To_Choose(const QStringList& devicePaths, const QStringList& wanted)
{
    for (const QString& path : wanted)
        if (!path.isEmpty() && devicePaths.contains(path))
            return static_cast<int>(devicePaths.indexOf(path));
    return devicePaths.isEmpty() ? -1 : 0;
}
