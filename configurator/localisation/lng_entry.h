#pragma once

// Parsing a language file's lines.

#include <QString>
#include <QStringView>
#include <optional>

// One entry line of a language file: the table index and the text it puts there.
struct Lng_Entry {
    int index = 0;
    QString text;
};

// Reads one line of a language file, "STR" + index + " = " + text. Returns nothing for a line
// that changes no entry: not an entry line, an index outside 0 .. texts_count - 1, or no text.
std::optional<Lng_Entry> Parse_Lng_Line(QStringView line, int texts_count);
