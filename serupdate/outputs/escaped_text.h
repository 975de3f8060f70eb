#pragma once

// How this program prints names from outside.

#include <QString>

// A name from outside (a port, a path), or a line that holds one, as this program prints it on a
// terminal: escaped as the result record's JSON strings are (a line feed as \n, ESC as \u001b, a
// backslash doubled) but with quotes as they are, and further every character that would act
// instead of showing (DEL, the C1 controls, format characters such as a right-to-left override)
// as \uHHHH, so that nothing printed can split a line or move the terminal's cursor. A byte of a
// path that is not UTF-8 (see Path_Text) shows as its JSON escape, \udcff for 0xFF.
QString Escaped_Text(const QString& text);

// A line that serupdate has printed, passed on: its names are escaped already, so a backslash is
// left as it is; only what would act, as above, is escaped, so that a line that was not escaped
// (the toolkit's own warnings) does no harm either.
QString Harmless_Line(const QString& line);
