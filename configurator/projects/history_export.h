#pragma once

#include <QString>

class History_File;

// `value` as a spreadsheet takes it as text: one that it could take for a formula (leading "=",
// "+", "-", "@", a tab or a CR) gets a single quote in front, as OWASP recommends for CSV files.
QString Spreadsheet_Text(const QString& value);

// Writes the rows of `file`, newest first, as CSV under the header row to `path`, replacing it
// atomically, a piece at a time so that a history of any length fits in memory; every field shown
// as Spreadsheet_Text and then as Visible_Text. False with the system's reason in `error`.
bool Export_History(const History_File& file, const QString& path, QString* error);
