#pragma once

// The netupdate stand-in: what it does with one command line.

#include <QString>
#include <QStringList>

// What the stand-in does with one command line: device address, UDP port, four operation tokens,
// firmware image, configuration image. The simulated device's configuration is the file
// `devicePath`; every call is appended to `logPath`, one line of tab-separated tokens.
// Returns a line for the window that says what was done.
QString Serve_Call(const QStringList& tokens, const QString& logPath, const QString& devicePath);

// The long configuration image of the Ethernet model.
inline constexpr int Long_Image_Size = 2048;
