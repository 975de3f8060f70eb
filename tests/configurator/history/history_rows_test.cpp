// The history's rows as they may be found: foreign or unreadable rows, rows without a verdict or a
// line end, fields with quotes, commas, line ends or characters that would act on a terminal.

#include "common/program_values.h"
#include "common/visible_text.h"
#include "history_samples.h"
#include "history/csv_line.h"
#include "history/history_dialog.h"
#include "history/history_export.h"
#include "history/history_reader.h"
#include "history/update_history.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

// A row without a verdict is no record of a run: neither listed nor exported.
TEST(HistoryFile, ARowWithoutAVerdictIsNeitherListedNorExported)
{
    // QTemporaryDir deletes the folder and all in it when the test ends, so the history and its
    // export leave nothing behind for the next test.
    QTemporaryDir folder;
    const QString path = folder.filePath(History_File_Name);
    // A header and three rows in the file's own format, the middle one with an empty verdict
    // field. Writing the bytes directly puts that row in place whatever Append_History would make
    // of it.
    Write(path, Csv_Line(History_Fields()) + Csv_Line(History_Values(Sample("OK", "first")))
                    + Csv_Line(History_Values(Sample("", "no verdict"))) + Csv_Line(History_Values(Sample("FAILED", "last"))));
    EXPECT_EQ(Notes(Read_History(path)), QStringList({"first", "last"}));
    const History_File file(path);
    QString error;
    ASSERT_TRUE(Export_History(file, folder.filePath("export.csv"), ProgramValues{}, &error)) << error.toStdString();
    // The export is a history file too, so the same reader takes it; its rows run newest first,
    // the reverse of the source.
    EXPECT_EQ(Notes(Read_History(folder.filePath("export.csv"))), QStringList({"last", "first"}));
    // The reader drops a row without a verdict, so reading the export back could not show one;
    // hence the search in the raw bytes.
    EXPECT_FALSE(Read(folder.filePath("export.csv")).contains("no verdict"));
}

TEST(HistoryFile, ARowAfterALastRowWithoutALineEndIsNotGluedToIt)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(History_File_Name);
    QByteArray foreign = Long_History(1);
    // Csv_Line ends a line with two bytes, \r\n, so chopping two takes off the line end and
    // nothing of the row.
    foreign.chop(2);  // an editor that leaves no line end at the end
    Write(path, foreign);
    ASSERT_TRUE(Append_History(path, Sample("OK", "added"), nullptr));
    EXPECT_EQ(Notes(Read_History(path)), QStringList({"row 0", "added"}));
}

TEST(HistoryFile, ForeignRowsThatCannotBeReadHideOnlyThemselves)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(History_File_Name);
    const QByteArray good = Long_History(1);
    // The bytes after the header's line feed: one whole row with its line end, used again below
    // under another note.
    const QByteArray firstRow = good.mid(good.indexOf('\n') + 1);
    // A quote left open, a quote inside an unquoted field, text after a closing quote, a line
    // longer than any row: each a row of its own that cannot be read.
    QByteArray text = good;
    // The quote opened before the port has no partner on the line. Were it allowed to run over the
    // line end, it would swallow the readable rows that follow.
    text += "2026-12-16T10:00:00+01:00,update,serial,\"/dev/ttyUSB0,,,,,,,,,,OK,,open quote\r\n";
    text += "2026-12-16T10:00:00+01:00,update,serial,/dev/ttyUSB0,AB\"C,,,,,,,,,,OK,,\r\n";
    text += "2026-12-16T10:00:00+01:00,update,serial,\"/dev/ttyUSB0\"x,,,,,,,,,,,OK,,\r\n";
    text += "2026-12-16T10:00:00+01:00,update,serial,/dev/ttyUSB0,,,,,,,,,,,OK,," + QByteArray(100000, 'x') + "\r\n";
    // An empty line yields no record either.
    text += "\r\n";
    // A good row behind the bad ones shows that reading goes on after them, and the append below
    // that they do not stop writing.
    text += QByteArray(firstRow).replace("row 0", "row 1");
    Write(path, text);
    ASSERT_TRUE(Append_History(path, Sample("OK", "added"), nullptr));
    EXPECT_EQ(Notes(Read_History(path)), QStringList({"row 0", "row 1", "added"}));
}

TEST(HistoryFile, QuotesCommasAndLineEndsInAFieldLeaveEveryRowReadable)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(History_File_Name);
    // Each value is tried as the serial number; the last one, empty, must come back as an empty
    // field and not shift its neighbours.
    const QStringList serials = {"AB\"C", "A,B", "A\nB", "A\rB", "A\r\nB", "\"", ""};
    for (const QString& serial : serials) {
        History_Record record = Sample("OK", serial);
        record.Adapter_Serial = serial;
        ASSERT_TRUE(Append_History(path, record, nullptr));
    }
    const QList<History_Record> records = Read_History(path);
    // This must stop the test on a mismatch, since the loop below uses the records' count to index
    // the expected values.
    ASSERT_EQ(records.size(), serials.size());
    // Quotes and commas survive unchanged through CSV quoting, while line ends come back as
    // escapes: "A\r\nB" is stored as A\x0D\x0AB, eight more characters but a single line.
    const QStringList stored = {"AB\"C", "A,B", "A\\x0AB", "A\\x0DB", "A\\x0D\\x0AB", "\"", ""};
    for (qsizetype i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].Adapter_Serial, stored[i]);
    // Seven rows and the header make eight line feeds.
    EXPECT_EQ(Read(path).count('\n'), serials.size() + 1) << "one line a row";
}

TEST(HistoryFile, CsvFieldsAreQuotedForQuotesCommasAndLineEndsAndReadBackAsWritten)
{
    // Csv_Line only quotes; it leaves a line feed raw inside the quotes. The escapes seen in a
    // stored history are therefore made before a row gets here. A lone quote becomes four: two
    // around the field and the doubled one inside.
    const struct {
        QStringList values;
        QByteArray line;
    } cases[] = {
        {{"plain", "", "ünï"}, "plain,,ünï\r\n"},
        {{"AB\"C"}, "\"AB\"\"C\"\r\n"},
        {{"a,b"}, "\"a,b\"\r\n"},
        {{"a\nb"}, "\"a\nb\"\r\n"},
        {{"a\rb"}, "\"a\rb\"\r\n"},
        {{"\"", ","}, "\"\"\"\",\",\"\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Csv_Line(c.values), c.line) << c.values.join('|').toStdString();
        // The parser takes a line without its end, so the \r\n is cut off first.
        EXPECT_EQ(Parse_Csv_Line(QByteArrayView(c.line).chopped(2)), c.values);
    }
    // A malformed line gives no value at all, not the fields read so far. In a,"b"" the last two
    // quotes stand for one quote in the text, so the field is still open at the end.
    for (const QByteArray bad : {"\"open", "AB\"C", "\"a\"b", "a,\"b\"\"", "\"a\",\"b"})
        EXPECT_EQ(Parse_Csv_Line(bad), std::nullopt) << bad.constData();
    EXPECT_EQ(Parse_Csv_Line("a,,\"\""), QStringList({"a", "", ""}));
}

TEST(HistoryFile, CharactersThatActOnATerminalAreStoredAndShownAsVisibleEscapes)
{
    const struct {
        QString raw;
        QString shown;
    } cases[] = {
        {"\x1B[31mred\x07", "\\x1B[31mred\\x07"},
        {QString("nul") + QChar(0) + "\t\x7F", "nul\\x00\\x09\\x7F"},
        {QString::fromUtf8("\u0085\u202Eevil\u200B\u2028"), "\\x85\\u202Eevil\\u200B\\u2028"},
        {QString::fromUcs4(U"tag\U000E0041"), "tag\\U000E0041"},
        {QString::fromUtf8("Grüße 😀 C:\\x1B"), QString::fromUtf8("Grüße 😀 C:\\x1B")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Visible_Text(c.raw), c.shown) << c.shown.toStdString();

    QTemporaryDir folder;
    const QString path = folder.filePath(History_File_Name);
    History_Record record = Sample("OK", cases[0].raw);
    record.Adapter_Serial = cases[2].raw;
    record.Port = cases[1].raw;
    ASSERT_TRUE(Append_History(path, record, nullptr));
    const QByteArray text = Read(path);
    EXPECT_EQ(text.count("\r\n"), 2) << "a line end ends each line, and nothing else holds one";
    const QByteArray withoutLineEnds = QByteArray(text).replace("\r\n", "");
    // The cast keeps bytes from 0x80 up from counting as negative, and so as below 0x20, where
    // char is signed.
    for (const char byte : withoutLineEnds)
        EXPECT_TRUE(static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F) << "raw byte " << int(byte);
    // The bytes of this character in UTF-8 are all above 0x7F and would pass the loop above, so it
    // is looked for by itself.
    EXPECT_FALSE(text.contains("\u202E")) << "no right-to-left override";

    // A foreign row written raw is shown escaped.
    Write(path, text + "2026-12-16T10:00:00+01:00,update,serial,\x1B]0;title\x07,,,,,,,,,,,OK,,\r\n");
    // These values are shared by the whole program; the window finds the history through
    // Project_Dir, which is cleared again at the end because the folder goes with this test.
    ProgramValues& values = Program_Values();
    values.Project_Dir = folder.path();
    History_Dialog window;
    window.show();
    const QAbstractItemModel* table = window.Table->model();
    ASSERT_EQ(table->rowCount(), 2);
    // The foreign row is last in the file and so listed first. Column 2 shows the port, followed
    // by the serial number in brackets if the row has one, which this row has not.
    EXPECT_EQ(table->index(0, 2).data().toString(), "\\x1B]0;title\\x07");
    EXPECT_EQ(table->index(1, 2).data().toString(), "nul\\x00\\x09\\x7F (\\x85\\u202Eevil\\u200B\\u2028)");
    values.Project_Dir.clear();
}

}  // namespace
