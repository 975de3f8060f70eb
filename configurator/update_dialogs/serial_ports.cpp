#include "update_dialogs/serial_ports.h"

#include "update_dialogs/update_command.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// A tty of the serial core (ttyS and the like) has a "type" attribute; 0 means the driver found
// no UART there, as for most of the legacy ttyS entries.
bool Has_Real_Uart(const QString& entry)
{
    QFile type(entry + QStringLiteral("/type"));
    if (!type.exists())
        return true;
    return type.open(QIODevice::ReadOnly) && type.readAll().trimmed() != "0";
}

QStringList Probed_Ports(const QString& sysClassTty)
{
    QStringList names;
    for (const QString& name : QDir(sysClassTty).entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot)) {
        const QString entry = sysClassTty + QLatin1Char('/') + name;
        // Virtual terminals and pseudo-terminals have no device behind them.
        if (QFileInfo::exists(entry + QStringLiteral("/device")) && Has_Real_Uart(entry))
            names.append(name);
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return Port_Order(a) < Port_Order(b); });
    return names;
}

}  // namespace

QStringList EnumPorts(const QString& sysClassTty)
{
    QStringList ports = Probed_Ports(sysClassTty);
    for (const QString& path : qEnvironmentVariable("EXTRA_SERIAL_PORTS").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!Fits_Command_Word(path))
            std::fprintf(stderr,
                         "configurator: EXTRA_SERIAL_PORTS entry \"%s\" left out: the updater's command line cannot "
                         "carry a double quote in a port name\n",
                         path.toLocal8Bit().constData());
        else if (!ports.contains(path))
            ports.append(path);
    }
    return ports;
}

QString Port_Device_Path(const QString& portName)
{
    return portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
}

bool May_Open_Port(const QString& devicePath)
{
    const QByteArray path = QFile::encodeName(devicePath);
    return ::access(path.constData(), R_OK | W_OK) == 0 || (errno != EACCES && errno != EPERM);
}

QString Port_Label(const QString& portName, const std::function<bool(const QString&)>& mayOpen)
{
    return mayOpen(Port_Device_Path(portName)) ? portName : portName + QStringLiteral(" (no access)");
}
