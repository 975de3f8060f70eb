#pragma once

// Exporting the history as CSV, only over a file the user may replace.

#include <QString>

class History_File;
struct ProgramValues;

// `value` as a spreadsheet takes it as text: one that it could take for a formula (leading "=",
// "+", "-", "@", a tab or a CR) gets a single quote in front, as OWASP recommends for CSV files.
QString Spreadsheet_Text(const QString& value);

// Whether the configurator keeps the file at `path` (its links followed) for itself: the settings
// file, everything in the firmware, language and download folders, and in a configuration's folder
// its history, parameter file and images.
bool Kept_By_Configurator(const QString& path, const ProgramValues& values);

// Writes the rows of `file`, newest first, as CSV under the header row to `path`, replacing it
// atomically, a piece at a time so that a history of any length fits in memory; every field shown
// as Spreadsheet_Text and then as Visible_Text. A symbolic link is written through: its target is
// replaced and keeps its permissions. Refused: the history itself and any file the configurator
// keeps (Kept_By_Configurator), anything that is no regular file (a folder, a device, a named
// pipe) and a link that leads nowhere. False with the reason in `error`.
bool Export_History(const History_File& file, const QString& path, const ProgramValues& values, QString* error);
