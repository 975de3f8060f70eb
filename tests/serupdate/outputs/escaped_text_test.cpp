// How names from outside and the lines that hold them are printed: nothing printed acts on the
// terminal, and a line that is escaped already is passed on as it is.

#include "outputs/escaped_text.h"
#include "system/path_text.h"

#include <gtest/gtest.h>

namespace {

struct Escape_Case {
    const char* name;
    QString text;
    QString escaped;   // Escaped_Text
    QString harmless;  // Harmless_Line
};

TEST(EscapedText, WhatWouldActIsEscapedAndABackslashOnlyInANameOfItsOwn)
{
    const Escape_Case cases[] = {
        {"plain", "/dev/ttyUSB0", "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"line feed", "a\nb", "a\\nb", "a\\nb"},
        {"tab and return", "a\tb\r", "a\\tb\\r", "a\\tb\\r"},
        {"escape", "a\x1B[2Jb", "a\\u001b[2Jb", "a\\u001b[2Jb"},
        {"quote", "a\"b", "a\"b", "a\"b"},
        {"backslash", "a\\b", "a\\\\b", "a\\b"},
        {"an escaped line", "port-\\udcff: \\u001b", "port-\\\\udcff: \\\\u001b", "port-\\udcff: \\u001b"},
        {"DEL and C1", QStringLiteral("a\u007F\u0085b"), "a\\u007f\\u0085b", "a\\u007f\\u0085b"},
        {"right-to-left override", QStringLiteral("a\u202Eb"), "a\\u202eb", "a\\u202eb"},
        {"line separator", QStringLiteral("a\u2028b"), "a\\u2028b", "a\\u2028b"},
        {"a byte that is not UTF-8", Path_Text("port-\xFF"), "port-\\udcff", "port-\\udcff"},
        {"letters beyond ASCII", QStringLiteral("M\u00FCller \U0001F600"), QStringLiteral("M\u00FCller \U0001F600"),
         QStringLiteral("M\u00FCller \U0001F600")},
    };
    for (const Escape_Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Escaped_Text(c.text), c.escaped);
        EXPECT_EQ(Harmless_Line(c.text), c.harmless);
        EXPECT_EQ(Harmless_Line(Escaped_Text(c.text)), Escaped_Text(c.text)) << "escaped once, never twice";
    }
}

}  // namespace
