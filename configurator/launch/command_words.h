#pragma once

// The updaters' word rules for a command line, on the configurator's side.

#include <QString>
#include <QStringList>

// Splits a command string into arguments as the updaters read their command line: blanks outside
// double quotes separate, double quotes group and are removed, a backslash is an ordinary
// character. A pair of quotes with nothing between them is an empty argument.
QStringList Split_Command_Line(const QString& commandLine);
