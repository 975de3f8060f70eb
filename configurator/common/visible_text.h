#pragma once

// Text from outside the program made safe to show, every acting character a visible escape.

#include <QString>

// Text from outside the program (a device's own strings, a port's name, a path, a foreign row),
// made safe to show: every character that acts instead of showing itself (control characters, C1
// included, format characters such as the direction overrides and zero-width marks, line and
// paragraph separators) is written as a visible escape: up to U+00FF as "\xHH", up to U+FFFF as
// "\uHHHH", beyond as "\UHHHHHHHH", upper-case hexadecimal. So nothing shown can move the cursor,
// break a line, or show text in another order than it has. Everything else stays as it is.
// With `maxLength` 0 or more, a longer result is cut to at most that many characters, the last of
// them "…", never inside an escape or a character made of two.
QString Visible_Text(const QString& text, qsizetype maxLength = -1);
