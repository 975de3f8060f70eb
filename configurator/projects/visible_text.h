#pragma once

#include <QString>

// `text` with every character that acts instead of showing itself written as a visible escape:
// control characters (C0, DEL, C1, line and paragraph separators) and format characters (such as
// the right-to-left override and zero-width marks). Up to U+00FF as "\xHH", up to U+FFFF as
// "\uHHHH", beyond as "\UHHHHHHHH", with upper-case hexadecimal digits; all else stays as it is.
QString Visible_Text(const QString& text);
