#pragma once

#include <QString>
#include <QStringList>

// The serial ports the user can choose from, in a stable order: first the ports that the kernel
// lists in `sysClassTty` (device names such as ttyUSB0, also when another program holds them),
// then the extra device paths of EXTRA_SERIAL_PORTS (separated by ":"), by full path.
QStringList EnumPorts(const QString& sysClassTty = QStringLiteral("/sys/class/tty"));

// The device path that the updater opens for a name of the list.
QString Port_Device_Path(const QString& portName);
