// The encodings and line ends of language files.

#include "lng_file_test_support.h"

#include "localisation/text_lines.h"

#include <QBuffer>
#include <QStringList>
#include <vector>

namespace {

// A German file: accented letters, the euro sign (byte 80 in Windows-1252) and pilcrow quotes.
const QStringList German_Lines = {
    QStringLiteral("[Deutsch]"),
    QString::fromUtf8("STR040 = Sprache w\xC3\xA4hlen"),
    QString::fromUtf8("STR094 = \xC2\xB6 Hardwaretyp \xC2\xB6 /#/ Gruppe"),
    QString::fromUtf8("STR116 = \xC3\x84nderungen verwerfen? \xE2\x82\xAC"),
    QString::fromUtf8("STR000 = D\xC3\xA9" "but"),
};

// The "[Deutsch]" line sets no entry. Entry 94 keeps its outer blanks because they stand between
// pilcrows, and loses the remark after them.
const std::map<int, QString> German_Texts = {
    {40, QString::fromUtf8("Sprache w\xC3\xA4hlen")},
    {94, QStringLiteral(" Hardwaretyp ")},
    {116, QString::fromUtf8("\xC3\x84nderungen verwerfen? \xE2\x82\xAC")},
    {0, QString::fromUtf8("D\xC3\xA9" "but")},
};

// The same lines as a Windows-1252 file, byte by byte.
QByteArray German_In_Windows_1252(const char* line_end)
{
    // These bytes are written by hand and must be kept in step with German_Lines. "D\xE9" and
    // "but" are separate literals because a hex escape would otherwise take in the "b" as another
    // digit.
    const std::vector<QByteArray> lines = {
        "[Deutsch]",
        "STR040 = Sprache w\xE4hlen",
        "STR094 = \xB6 Hardwaretyp \xB6 /#/ Gruppe",
        "STR116 = \xC4nderungen verwerfen? \x80",
        "STR000 = D\xE9" "but",
    };
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + line_end;
    return bytes;
}

enum class Encoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

// The three encodings with a mark are made from German_Lines. The Windows-1252 file comes from its
// own byte list, so the expected decoding does not depend on a conversion by the test.
QByteArray German_File(Encoding encoding, const char* line_end)
{
    // join puts the line end only between lines, so one more is added to end the last line, as the
    // Windows-1252 variant does.
    const QString text = German_Lines.join(QString::fromLatin1(line_end)) + QString::fromLatin1(line_end);
    switch (encoding) {
    case Encoding::Utf8: return Utf8_With_Mark(text);
    case Encoding::Utf16LE: return Utf16_With_Mark(text, false);
    case Encoding::Utf16BE: return Utf16_With_Mark(text, true);
    case Encoding::Windows1252: return German_In_Windows_1252(line_end);
    }
    return {};
}

const char* Encoding_Name(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8: return "UTF-8 with mark";
    case Encoding::Utf16LE: return "UTF-16 LE with mark";
    case Encoding::Utf16BE: return "UTF-16 BE with mark";
    case Encoding::Windows1252: return "Windows-1252";
    }
    return "";
}

const std::vector<Encoding> All_Encodings = {Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE,
                                             Encoding::Windows1252};
const std::vector<const char*> All_Line_Ends = {"\r\n", "\n", "\r"};

// Reads `bytes` through an in-memory device in pieces of `chunk_size` and returns the lines in
// order. `complete` receives the reader's result. Each line is copied, since a QStringView owns no
// characters.
QStringList Lines_Of(const QByteArray& bytes, qint64 chunk_size, bool* complete)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QStringList lines;
    *complete = Read_Text_Lines(buffer, [&](QStringView line) { lines.append(line.toString()); }, chunk_size);
    return lines;
}

} // namespace

TEST_F(Lng_File_Test, Reads_Every_Encoding_With_Every_Line_End)
{
    for (Encoding encoding : All_Encodings) {
        for (const char* line_end : All_Line_Ends) {
            // The line end is shown in hex because CR and LF would be invisible in the message: CR
            // LF appears as 0d0a.
            SCOPED_TRACE(std::string(Encoding_Name(encoding)) + " line end " + QByteArray(line_end).toHex().toStdString());
            // Every pass expects the same texts, so without a fresh table a file that was not read
            // at all would pass on the entries left by the pass before.
            SetUp();
            Apply(German_File(encoding, line_end));
            Expect_Table(German_Texts);
        }
    }
}

TEST_F(Lng_File_Test, Mixed_Line_Ends_And_A_Last_Line_Without_One)
{
    // LF CR after "d" is two line ends with an empty line between them. CR CR LF after "e" is a CR
    // and then one CR LF pair, again around an empty line.
    Apply("STR001 = a\rSTR002 = b\nSTR003 = c\r\nSTR004 = d\n\rSTR005 = e\r\r\nSTR006 = f");
    Expect_Table({{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}, {6, "f"}});
}

// Without a mark the file is read in the 8-bit code page, even when its bytes are UTF-8.
TEST_F(Lng_File_Test, Utf8_Without_Mark_Is_Read_As_Windows_1252)
{
    // The bytes C3 A4 become two characters. In entry 94, C2 becomes a letter in front of the
    // pilcrow, so that pilcrow no longer opens the text but ends it, and only the letter is left.
    Apply("STR040 = w\xC3\xA4hlen\r\nSTR094 = \xC2\xB6x\xC2\xB6");
    Expect_Table({{40, QString::fromUtf8("w\xC3\x83\xC2\xA4hlen")}, {94, QString::fromUtf8("\xC3\x82")}});
}

// A byte-order mark is not part of the first line: an entry there applies.
TEST_F(Lng_File_Test, Mark_Is_Dropped_Only_Once)
{
    Apply(Utf8_With_Mark(QStringLiteral("STR001 = first")));
    Expect_Table({{1, "first"}});

    SetUp();
    // The second U+FEFF stays as the first character of the line. Its code is above 32, so it is
    // not trimmed, and the line does not begin with STR.
    Apply(Utf8_With_Mark(QChar(0xFEFF) + QStringLiteral("STR001 = first")));
    Expect_Table({});
}

// Characters and CR LF pairs split over the pieces the file is read in come out whole.
TEST(Text_Lines, Pieces_Of_Any_Size_Give_The_Same_Lines)
{
    const QString text = QString::fromUtf8("a\xE2\x82\xAC\r\n\r\nb\xC3\xA9\rc\n\nd\xF0\x9F\x98\x80\r\r\ne");
    const QStringList expected = {QString::fromUtf8("a\xE2\x82\xAC"), "", QString::fromUtf8("b\xC3\xA9"), "c", "",
                                  QString::fromUtf8("d\xF0\x9F\x98\x80"), "", "e"};
    // Windows-1252 is left out: it has no code for the emoji in the text, and its one-byte
    // characters cannot be split.
    const std::vector<std::pair<const char*, QByteArray>> files = {
        {"UTF-8", Utf8_With_Mark(text)},
        {"UTF-16 LE", Utf16_With_Mark(text, false)},
        {"UTF-16 BE", Utf16_With_Mark(text, true)},
    };
    for (const auto& [name, bytes] : files) {
        // Pieces of 1 and 2 bytes split even the three-byte UTF-8 mark, odd sizes cut UTF-16 code
        // units in half, and 2 separates the halves of a surrogate pair. At 64 KiB each file fits
        // in one piece.
        for (qint64 chunk_size : {1, 2, 3, 4, 5, 7, 64 * 1024}) {
            SCOPED_TRACE(std::string(name) + " in pieces of " + std::to_string(chunk_size));
            bool complete = false;
            EXPECT_EQ(Lines_Of(bytes, chunk_size, &complete), expected);
            EXPECT_TRUE(complete);
        }
    }
}

// Found by fuzzing: an invalid UTF-8 sequence cut by a piece boundary lost the character after it.
TEST(Text_Lines, Invalid_Utf8_Split_Over_Pieces_Reads_As_In_One_Piece)
{
    const std::vector<std::pair<const char*, QByteArray>> files = {
        {"start of a four-byte sequence before a letter", "STR011 = Konfigura\xF4ion\r\n"},
        {"lone continuing bytes, then starts without their continuation",
         "STR001 = Sc\x9C\x8D\x96\x8B\x8B\xDF\xCE\xDFSchritt 1\r\n"},
        {"three-byte sequence missing its last byte", "a\xE2\x82x\nb"},
        {"overlong form", "a\xC0\xAF\xE0\x80\xAFz"},
        {"unfinished sequence at the end", "last\xC3"},
        {"four-byte sequence beyond the last code point", "\xF4\x90\x80\x80!"},
    };
    for (const auto& [name, content] : files) {
        // Without the mark these bytes would be read as Windows-1252, and no UTF-8 sequence would
        // be decoded.
        const QByteArray bytes = "\xEF\xBB\xBF" + content;
        bool complete = false;
        // The reading in one piece is the reference, so these cases require equal results for
        // every piece size but do not fix how many replacement characters a bad sequence gives.
        const QStringList whole = Lines_Of(bytes, 64 * 1024, &complete);
        for (qint64 chunk_size : {1, 2, 3, 4, 5, 7}) {
            SCOPED_TRACE(std::string(name) + " in pieces of " + std::to_string(chunk_size));
            EXPECT_EQ(Lines_Of(bytes, chunk_size, &complete), whole);
            EXPECT_TRUE(complete);
        }
    }
    bool complete = false;
    // This case fixes the exact result. F4 announces four bytes, but "i" cannot continue it, so F4
    // alone becomes U+FFFD. Counting the mark, the pieces here are "F4 i" and "on", which puts the
    // boundary inside the announced length.
    EXPECT_EQ(Lines_Of("\xEF\xBB\xBF" "Konfigura\xF4ion", 2, &complete),
              QStringList{QStringLiteral("Konfigura") + QChar(0xFFFD) + QStringLiteral("ion")});
}

TEST(Text_Lines, Empty_File_And_Lone_Mark_Give_No_Lines)
{
    // A file without content gives no line at all, not one empty line, and still counts as
    // completely read.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE")}) {
        bool complete = false;
        EXPECT_TRUE(Lines_Of(bytes, 64 * 1024, &complete).isEmpty()) << bytes.toHex().toStdString();
        EXPECT_TRUE(complete);
    }
}
