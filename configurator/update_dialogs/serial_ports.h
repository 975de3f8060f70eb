#pragma once

// The serial ports the user can choose from, and how each is shown.

#include "update_dialogs/port_identity.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The serial ports the user can choose from, in a stable order: first the ttys that udev knows
// with a device behind them (ttyUSB0 and the like, also when another program holds them), with
// what udev knows of each, then the extra device paths of EXTRA_SERIAL_PORTS (separated by ":"),
// by full path. A path that the updater's command line cannot carry (an extra one with a double
// quote, any that is not valid UTF-8) is left out and said on the standard error output.
QList<Serial_Port> EnumPorts();

// The device path that the updater opens for a port of the list: the node udev names, else
// /dev/ and the name, or an extra entry's own path.
QString Port_Device_Path(const Serial_Port& port);

// Whether the user may open a device path for reading and writing. A path that is missing counts
// as allowed: the updater then says itself that it found no device.
bool May_Open_Port(const QString& devicePath);

// Who holds the port at a device path, as the updater finds it before it runs ("serupdate (pid
// 1234)"); none when nobody does. The port is not opened for it.
std::optional<QString> Port_Held_By_Path(const QString& devicePath);

inline constexpr int Text_Port_In_Use = 168;     // " (in use)"
inline constexpr int Text_Port_In_Use_By = 169;  // " (in use by %1)"
inline constexpr int Text_Port_No_Access = 219;  // " (no access)"

// The serial number of the USB adapter that udev knows behind a device path of the port list, as
// it is at this moment; empty when there is none.
QString Adapter_Serial_At(const QString& devicePath);

// How long each of a device's own strings may show in the port list; its hint shows them whole.
inline constexpr qsizetype Shown_Field_Length = 40;

// The text the port list shows for a port: its name, then what is known of it
// ("ttyUSB0 — FT232R USB UART, FTDI (A50285BI)"), and text 219 when `mayOpen` refuses its
// device path, or text 169 with the holder (text 168 without one known) when `heldBy` finds it
// held, so that the user learns why an update would fail there before it starts. Every part is
// made visible (Visible_Text), and each of the device's strings cut to `fieldLength` characters;
// -1 keeps them whole, as for the hint.
QString Port_Label(const Serial_Port& port, const std::function<bool(const QString&)>& mayOpen = May_Open_Port,
                   qsizetype fieldLength = Shown_Field_Length,
                   const std::function<std::optional<QString>(const QString&)>& heldBy = Port_Held_By_Path);

// The entry of `devicePaths` to choose: the first of `wanted` that is in the list, else the first
// entry; -1 for an empty list.
int Port_To_Choose(const QStringList& devicePaths, const QStringList& wanted);
