/*
 * Supplies what the language file tests share: writing raw bytes, encoding text with a byte-order
 * mark, and a fixture that applies a file and compares the whole table. SetUp fills the table,
 * Apply changes it through a real file, and Expect_Table checks every entry, so unwanted changes
 * show as well.
 */
#include "lng_file_test_support.h"

#include "localisation/built_in_texts.h"
#include "localisation/language.h"

#include <QFile>

void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

void Write_Bytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray Utf16_With_Mark(const QString& text, bool big_endian)
{
    QByteArray bytes = big_endian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    // Works on UTF-16 units: the euro sign, 20AC, becomes AC 20 in little-endian and 20 AC in
    // big-endian order.
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(big_endian ? high : low);
        bytes.append(big_endian ? low : high);
    }
    return bytes;
}

QByteArray Utf8_With_Mark(const QString& text)
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Tests also call this in the middle of a run to get the built-in texts back.
void Lng_File_Test::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    values.Language_Dir = dir.path();
    Load_Default_Texts(values);
}

void Lng_File_Test::Apply(const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("Test.lng"));
    // The same file is overwritten each time, but the table is not reset, so successive calls add
    // up.
    Write_Bytes(path, bytes);
    Read_Lng_File(values, path);
}

void Lng_File_Test::Expect_Table(const std::map<int, QString>& changed) const
{
    const QStringList built_in = Built_In_Texts();
    ASSERT_EQ(values.Texts.size(), built_in.size());
    for (int i = 0; i < built_in.size(); ++i) {
        const auto entry = changed.find(i);
        const QString& expected = entry != changed.end() ? entry->second : built_in[i];
        EXPECT_EQ(values.Texts[i], expected) << "entry " << i;
    }
}
