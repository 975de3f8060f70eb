// Text from outside, as it is shown: nothing in it may act on the screen or a terminal, and a long
// one is cut where it can be cut.
#include "common/visible_text.h"

#include <gtest/gtest.h>

namespace {

TEST(VisibleText, NothingThatActsOnTheScreenComesThrough)
{
    // Some literals are in two pieces because \x takes in every hexadecimal digit after it:
    // "\x07B" would be one character. 0x9B is added as a QChar because as a lone byte it is not
    // valid UTF-8.
    const struct {
        const char* name;
        QString text;
        QString shown;
    } cases[] = {
        {"an escape sequence that clears a terminal", "FT232R\x1b[2J\x1b[H", "FT232R\\x1B[2J\\x1B[H"},
        {"a bell and a backspace", "A\x07" "B\x08", "A\\x07B\\x08"},
        {"a line end that would add a line", "FTDI\r\nfake line", "FTDI\\x0D\\x0Afake line"},
        {"a tab", "a\tb", "a\\x09b"},
        {"delete, and the control introducer of eight-bit terminals", QString("x\x7f") + QChar(0x9B) + "31m",
         "x\\x7F\\x9B31m"},
        {"a NUL character", QString("a") + QChar(0) + "b", "a\\x00b"},
        {"a right-to-left override that turns a name around", QString("ABC") + QChar(0x202E) + "gpj.exe",
         "ABC\\u202Egpj.exe"},
        {"embeddings, isolates and direction marks",
         QString() + QChar(0x202A) + QChar(0x202B) + QChar(0x202C) + QChar(0x202D) + QChar(0x2066) + QChar(0x2067)
             + QChar(0x2068) + QChar(0x2069) + QChar(0x200E) + QChar(0x200F) + QChar(0x061C),
         "\\u202A\\u202B\\u202C\\u202D\\u2066\\u2067\\u2068\\u2069\\u200E\\u200F\\u061C"},
        {"line and paragraph separators", QString("a") + QChar(0x2028) + "b" + QChar(0x2029), "a\\u2028b\\u2029"},
        {"ordinary text of any script stays as it is",
         QString::fromUtf8("Gerät µC 中文 \xF0\x9F\x94\x8C \\ \\x1B"), QString::fromUtf8("Gerät µC 中文 \xF0\x9F\x94\x8C \\ \\x1B")},
        {"nothing", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Visible_Text(c.text), c.shown) << c.name;
}

TEST(VisibleText, LongTextIsCutWithAnEllipsisNeverInsideAnEscapeOrACharacter)
{
    const QString ellipsis(QChar(0x2026));
    const QString plug = QString::fromUtf8("\xF0\x9F\x94\x8C");  // one character in two halves
    // The ellipsis counts towards the limit, so a limit of 10 leaves 9 places once a text is cut.
    // "ABCDEF" and the four characters of \x1B would need 10, so the escape goes whole. The plug
    // after eight letters would need 10 too. Three escapes take 12, of which two, 8 characters,
    // stay.
    const struct {
        const char* name;
        QString text;
        qsizetype maxLength;
        QString shown;
    } cases[] = {
        {"4 KB of text", QString(4096, 'A'), 10, QString(9, 'A') + ellipsis},
        {"text that just fits stays whole", "ABCDEFGHIJ", 10, "ABCDEFGHIJ"},
        {"one character more is cut", "ABCDEFGHIJK", 10, "ABCDEFGHI" + ellipsis},
        {"an escape that would not fit goes whole", "ABCDEF\x1b" "GHIJ", 10, "ABCDEF" + ellipsis},
        {"the escapes count as shown", "\x1b\x1b\x1b", 10, "\\x1B\\x1B" + ellipsis},
        {"a character in two halves is not split", "ABCDEFGH" + plug + "XY", 10, "ABCDEFGH" + ellipsis},
        {"without a limit nothing is cut", QString(4096, 'A'), -1, QString(4096, 'A')},
    };
    for (const auto& c : cases) {
        const QString shown = Visible_Text(c.text, c.maxLength);
        EXPECT_EQ(shown, c.shown) << c.name;
        // A negative limit means no limit, so there is no length to compare with.
        if (c.maxLength >= 0) {
            EXPECT_LE(shown.size(), c.maxLength) << c.name;
        }
    }
}

}  // namespace
