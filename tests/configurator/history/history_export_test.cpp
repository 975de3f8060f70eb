// The history's window and its export: a history too long to read whole, fields a spreadsheet
// would take for formulas, and the files an export may replace.

#include "common/program_values.h"
#include "history_samples.h"
#include "history/csv_line.h"
#include "history/history_dialog.h"
#include "history/history_export.h"
#include "history/history_reader.h"
#include "history/history_texts.h"
#include "history/update_history.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A quote is the character that encloses fields in CSV. Written or read wrongly, it could swallow
// the rows after it, so the quoted row stands between two ordinary ones and all three must be
// listed.
TEST(HistoryWindow, AnAdapterSerialWithAQuoteHidesNoRow)
{
    QTemporaryDir folder;
    ProgramValues& values = Program_Values();
    // The window is given no path; it finds the history through the project folder in the shared
    // values, which must therefore be set before the window is made.
    values.Project_Dir = folder.path();
    const QString path = folder.filePath(History_File_Name);
    ASSERT_TRUE(Append_History(path, Sample("OK", "before"), nullptr));
    History_Record quoted = Sample("FAILED", "quoted");
    quoted.Adapter_Serial = "AB\"C";
    ASSERT_TRUE(Append_History(path, quoted, nullptr));
    ASSERT_TRUE(Append_History(path, Sample("OK", "after"), nullptr));

    History_Dialog window;
    window.show();
    const QAbstractItemModel* table = window.Table->model();
    ASSERT_EQ(table->rowCount(), 3);
    // Row 1 is the middle one of three, so this holds whether the oldest or the newest comes
    // first.
    EXPECT_EQ(table->index(1, 2).data().toString(), "/dev/ttyUSB0 (AB\"C)");
    EXPECT_EQ(table->index(1, 3).data().toString(), "FAILED");
    // The shared values outlive this test, while the temporary folder is removed at its end.
    values.Project_Dir.clear();
}

// Follows the list through its stages: a first part on opening, more on scrolling, then the rest
// by asking the model directly, and finally an export of the whole.
TEST(HistoryWindow, ALongHistoryIsListedFromItsNewestRowsAPieceAtATimeAsItIsScrolled)
{
    QTemporaryDir folder;
    ProgramValues& values = Program_Values();
    values.Project_Dir = folder.path();
    constexpr int Rows = 20000;  // several pieces of the file and of the list
    Write(folder.filePath(History_File_Name), Long_History(Rows));

    History_Dialog window;
    window.show();
    QAbstractItemModel* table = window.Table->model();
    ASSERT_GT(table->rowCount(), 0);
    EXPECT_LT(table->rowCount(), Rows) << "not read whole to be opened";
    EXPECT_TRUE(table->index(0, 4).data().toString().endsWith("row 19999")) << "newest first";
    const int listed = table->rowCount();
    window.Table->scrollToBottom();
    // The wait, of up to 20 seconds, lets the event loop run, so rows that are fetched only after
    // the scrolling call has returned are counted too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return table->rowCount() > listed; }, 20000)) << "more rows as it is scrolled";
    while (table->canFetchMore({}))
        table->fetchMore({});
    ASSERT_EQ(table->rowCount(), Rows);
    // Samples 21 rows instead of comparing all 20000. Row 997 of the list, for example, must be
    // number 20000 - 1 - 997 = 19002 of the file, which fails if a piece is missing, repeated or
    // out of order.
    for (int row = 0; row < Rows; row += 997)
        ASSERT_TRUE(table->index(row, 4).data().toString().endsWith(QStringLiteral("row %1").arg(Rows - 1 - row))) << row;
    EXPECT_TRUE(table->index(Rows - 1, 4).data().toString().endsWith("row 0"));

    // The export holds every row, newest first, also those never scrolled to.
    window.Load_History();
    const QString exported = folder.filePath("export.csv");
    QString error;
    ASSERT_TRUE(window.Export_Csv(exported, &error)) << error.toStdString();
    // The export is itself a history file that Read_History understands, but in reverse order: its
    // first record is the newest.
    const QList<History_Record> records = Read_History(exported);
    ASSERT_EQ(records.size(), Rows);
    EXPECT_EQ(records.first().Note, QStringLiteral("row %1").arg(Rows - 1));
    EXPECT_EQ(records.last().Note, "row 0");
    values.Project_Dir.clear();
}

// Spreadsheets treat a field starting with =, +, -, @, a tab or a carriage return as a formula or
// may come to do so, and a leading quote makes it text. Only the start counts, so A=B stays as it
// is. The control characters are also turned into visible text: a tab followed by x becomes
// '\x09x.
TEST(HistoryExport, FieldsASpreadsheetWouldTakeForFormulasAreLedByAQuote)
{
    const struct {
        QString value;
        QString exported;
    } cases[] = {
        {"=HYPERLINK(\"http://127.0.0.1/\",\"y\")", "'=HYPERLINK(\"http://127.0.0.1/\",\"y\")"},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\\x09x"},
        {"\rx", "'\\x0Dx"},
        {"A=B", "A=B"},
        {"", ""},
    };
    // Rows as another program may have written them, raw.
    QTemporaryDir folder;
    const QString path = folder.filePath(History_File_Name);
    QByteArray text = Csv_Line(History_Fields());
    for (const auto& c : cases) {
        History_Record record = Sample("OK", c.value);
        record.Adapter_Serial = c.value;
        // Builds the line directly instead of calling Append_History, so the values stand in the
        // file exactly as given.
        text += Csv_Line(History_Values(record));
    }
    Write(path, text);
    const History_File file(path);
    QString error;
    ASSERT_TRUE(Export_History(file, folder.filePath("export.csv"), ProgramValues{}, &error)) << error.toStdString();
    // Compared as bytes, since Read_History returns the records without the header.
    EXPECT_TRUE(Read(folder.filePath("export.csv")).startsWith(Csv_Line(History_Fields()))) << "the header as it is";
    const QList<History_Record> exported = Read_History(folder.filePath("export.csv"));
    ASSERT_EQ(exported.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The export turns the order round: with eight cases, the first one written is found at
        // index 7 and the last at index 0.
        const History_Record& record = exported[qsizetype(std::size(cases) - 1 - i)];  // newest first
        EXPECT_EQ(record.Adapter_Serial, cases[i].exported) << cases[i].exported.toStdString();
        EXPECT_EQ(record.Note, cases[i].exported);
    }
    EXPECT_FALSE(Export_History(file, folder.filePath("missing/export.csv"), ProgramValues{}, &error));
    EXPECT_EQ(error, Strerror(ENOENT));
}

// An export replaces only a file the user may replace: never the history itself (through any name
// of it), nor a file the configurator keeps, nor a folder, a device or a named pipe; a link to a
// file is written through and stays a link, its target keeping its permissions.
TEST(HistoryExport, WritesOnlyAFileTheUserMayReplace)
{
    QTemporaryDir folder;
    ProgramValues values;
    values.Workspace_Dir = folder.path();
    values.Projects_Dir = folder.filePath("PROJECTS");
    values.Master_Dir = folder.filePath("MASTER");
    values.Language_Dir = folder.filePath("LANGUAGE");
    values.Download_Dir = folder.filePath("DOWNLOAD");
    // Filled with empty texts so that the two indexes below exist. Their short messages let the
    // table tell which of the two reasons led to a refusal.
    values.Texts = QStringList(200, QString());
    values.Texts[Text_Export_Kept_File] = "kept";
    values.Texts[Text_Export_Not_A_File] = "no file";
    // Puts the test's values into the shared object and keeps the former ones, which the last line
    // of the test restores.
    const ProgramValues kept = std::exchange(Program_Values(), values);
    for (const char* sub : {"PROJECTS/Plant1", "MASTER", "LANGUAGE", "DOWNLOAD", "out"})
        QDir().mkpath(folder.filePath(sub));
    const QString history = folder.filePath("PROJECTS/Plant1/history.csv");
    const QByteArray rows = Csv_Line(History_Fields()) + Csv_Line(History_Values(Sample("OK")));
    Write(history, rows);
    Write(folder.filePath("PROJECTS/Plant1/ParGen.xml"), "<GeneralParameter/>");
    Write(folder.filePath("Veldrin.xml"), "<Conf_Settings/>");
    Write(folder.filePath("MASTER/fw_rpm.sim"), "firmware");
    ASSERT_TRUE(QFile::link(history, folder.filePath("out/link-to-history.csv")));
    // A hard link is a second name of the same file and not a link that could be resolved, so
    // comparing paths does not reveal it; the identity of the file itself has to be compared.
    ASSERT_EQ(::link(QFile::encodeName(history).constData(), QFile::encodeName(folder.filePath("out/hard.csv")).constData()), 0);
    // Opening a pipe for writing can block until a reader comes, so it has to be recognised before
    // it is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("out/fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/null", folder.filePath("out/null")));
    ASSERT_TRUE(QFile::link(folder.filePath("out/nowhere"), folder.filePath("out/dangling.csv")));
    const History_File file(history);

    // Each row names a path and the exact reason expected. MASTER/new.csv does not exist, which
    // shows that the whole folder is closed to exports and not just the files in it. The dangling
    // link fails with the system's own message, because its target is missing.
    const struct {
        const char* path;
        QString error;
    } refused[] = {
        {"PROJECTS/Plant1/history.csv", "kept"},
        {"out/link-to-history.csv", "kept"},
        {"out/hard.csv", "kept"},
        {"PROJECTS/Plant1/ParGen.xml", "kept"},
        {"PROJECTS/Plant1/../Plant1/history.csv", "kept"},
        {"Veldrin.xml", "kept"},
        {"MASTER/fw_rpm.sim", "kept"},
        {"MASTER/new.csv", "kept"},
        {"out/fifo", "no file"},
        {"out/null", "no file"},
        {"out", "no file"},
        {"out/dangling.csv", Strerror(ENOENT)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        QString error;
        EXPECT_FALSE(Export_History(file, folder.filePath(c.path), values, &error));
        EXPECT_EQ(error, c.error);
    }
    // None of the refused attempts, among them four by some name of the history itself, may have
    // changed a byte of it.
    EXPECT_EQ(Read(history), rows);
    struct stat entry {};
    // lstat looks at the entry itself without following links; the pipe must still be a pipe and
    // not have been replaced by an ordinary file.
    ASSERT_EQ(::lstat(QFile::encodeName(folder.filePath("out/fifo")).constData(), &entry), 0);
    EXPECT_TRUE(S_ISFIFO(entry.st_mode));
    EXPECT_TRUE(QFileInfo(folder.filePath("out/dangling.csv")).isSymLink());
    // Nor may the failed export have created the file the dangling link points to.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("out/nowhere")));

    // Through a link: the target gets the rows and keeps its permissions, the link stays.
    Write(folder.filePath("out/target.csv"), "old");
    // A mode that a newly created file would not usually get, so replacing the target without
    // carrying its permissions over would show.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.filePath("out/target.csv")).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(folder.filePath("out/target.csv"), folder.filePath("out/export.csv")));
    QString error;
    ASSERT_TRUE(Export_History(file, folder.filePath("out/export.csv"), values, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(folder.filePath("out/export.csv")).isSymLink());
    // One record, because the header is not counted; the old content is gone.
    EXPECT_EQ(Read_History(folder.filePath("out/target.csv")).size(), 1);
    ASSERT_EQ(::stat(QFile::encodeName(folder.filePath("out/target.csv")).constData(), &entry), 0);
    // The mask removes the file type from the mode and leaves the permission bits with the set-id
    // and sticky bits.
    EXPECT_EQ(entry.st_mode & 07777, 0640u);
    Program_Values() = kept;
}

}  // namespace
