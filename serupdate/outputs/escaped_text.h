#pragma once

// How this program prints names from outside.

#include <QString>

// A name from outside (a port, a path), or a line that holds one, as this program prints it on a
// terminal: escaped as the result record's JSON strings are (a line feed as \n, ESC as \u001b, a
// backslash doubled) but with quotes as they are, and further every character that would act
// instead of showing (DEL, the C1 controls, format characters such as a right-to-left override)
// as \uHHHH, so that nothing printed can split a line or move the terminal's cursor.
QString Escaped_Text(const QString& text);

