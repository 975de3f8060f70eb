#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The serial ports the user can choose from, in a stable order: first the ports that the kernel
// lists in `sysClassTty` (device names such as ttyUSB0, also when another program holds them),
// then the extra device paths of EXTRA_SERIAL_PORTS (separated by ":"), by full path. An extra path
// that the updater's command line cannot carry is left out and said on the standard error output.
QStringList EnumPorts(const QString& sysClassTty = QStringLiteral("/sys/class/tty"));

// The device path that the updater opens for a name of the list.
QString Port_Device_Path(const QString& portName);

// Whether the user may open a device path for reading and writing. A path that is missing counts
// as allowed: the updater then says itself that it found no device.
bool May_Open_Port(const QString& devicePath);

// The text the port list shows for a port name: the name itself, or the name with " (no access)"
// when `mayOpen` refuses its device path, so that the user learns why an update would fail there.
QString Port_Label(const QString& portName, const std::function<bool(const QString&)>& mayOpen = May_Open_Port);
