#pragma once

#include <QString>

// Text from outside the program (a device's own strings, a port's name, a path, a foreign row),
// made safe to show: control characters become "\x1B"-style escapes and the characters that turn
// the order or the lines of what follows (direction overrides, embeddings, isolates and marks,
// line and paragraph separators) "\u202E"-style escapes, so that nothing shown can move the
// cursor, break a line, or show text in another order than it has. Everything else stays as it
// is. With `maxLength` 0 or more, a longer result is cut to at most that many characters, the last
// of them "…", never inside an escape or a character made of two.
QString Visible_Text(const QString& text, qsizetype maxLength = -1);
