// The history file as a technician could lose it: several configurators recording at once, a
// write that fails half-way, a file that is a link, foreign rows that cannot be read, strings
// from the outside that would act on a terminal or a spreadsheet, and a history too long to read
// whole.

#include "bound_by_permissions.h"
#include "common/program_values.h"
#include "history_samples.h"
#include "history/csv_line.h"
#include "history/history_export.h"
#include "history/history_model.h"
#include "history/history_reader.h"
#include "history/history_texts.h"
#include "history/history_dialog.h"
#include "history/update_history.h"
#include "common/visible_text.h"
#include "update_dialogs/recorded_run.h"
#include "widgets/message_box.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <future>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// An ASSERT_ in a helper returns from the helper only: a failure here marks the test as failed but
// lets it go on. The bytes go in as given, with no lock, quoting or escaping, so a test can lay
// down rows that Append_History would not write. QFile closes the file when it goes out of scope,
// so the text is there for the next reader.
void Write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text), text.size());
}

// Keeps the order of the records, so a comparison with a list of notes checks the order of the
// rows as well as their number.
QStringList Notes(const QList<History_Record>& records)
{
    QStringList notes;
    for (const History_Record& record : records)
        notes.append(record.Note);
    return notes;
}

QString Strerror(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A history of `count` rows written at once, oldest first, their notes "row 0", "row 1", ...
QByteArray Long_History(int count)
{
    // The header comes first, so the text has `count` + 1 lines. Even rows are FAILED and odd ones
    // OK: Long_History(1) is the header and one FAILED row "row 0".
    QByteArray text = Csv_Line(History_Fields());
    for (int i = 0; i < count; ++i)
        text += Csv_Line(History_Values(Sample(i % 2 ? "OK" : "FAILED", QStringLiteral("row %1").arg(i))));
    return text;
}

// Files may grow only up to `limit` bytes while it lives, as on a full disk; a write past it
// fails with EFBIG instead of ending the process.
class File_Size_Limit {
public:
    // The limit holds for the whole process, not for one file, so an object of this class should
    // live only around the write that is meant to fail.
    explicit File_Size_Limit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &before);
        // Done before the limit is lowered: by default SIGXFSZ ends the process, and the test with
        // it. Once it is ignored, the write returns an error instead.
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = before;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        lowered.rlim_cur = limit;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    ~File_Size_Limit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before);
        // Undone in reverse order: the signal gets its old handler back only after the old limit
        // is in force again.
        std::signal(SIGXFSZ, oldHandler);
    }

private:
    rlimit before{};
    void (*oldHandler)(int) = nullptr;
};

TEST(HistoryFile, RowsAddedByTwoConfiguratorsAtTheSameMomentAreAllKept)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(History_File_Name);
    constexpr int Rows = 300;
    // Declared after the folder and so destroyed before it: when an ASSERT leaves the test early,
    // QProcess ends any appender still running before the folder is removed.
    std::array<QProcess, 2> appenders;
    for (size_t i = 0; i < appenders.size(); ++i) {
        // The arguments are the file, the number of rows and a label. The checks below expect each
        // note to be the label and the row number, such as "writer1 299".
        appenders[i].start(qEnvironmentVariable("BIN_DIR") + "/history_appender",
                           {path, QString::number(Rows), QStringLiteral("writer%1").arg(i)});
        ASSERT_TRUE(appenders[i].waitForStarted(20000)) << appenders[i].errorString().toStdString();
    }
    // Both wait for this line, so that they record at the same time, on a file neither has made yet.
    for (QProcess& appender : appenders) {
        appender.write("go\n");
        ASSERT_TRUE(appender.waitForBytesWritten(20000));
    }
    for (QProcess& appender : appenders) {
        ASSERT_TRUE(appender.waitForFinished(120000));
        EXPECT_EQ(appender.exitCode(), 0) << appender.readAllStandardError().toStdString();
    }

    const QList<History_Record> records = Read_History(path);
    // 2 * 300 = 600 rows. Together with the count of exactly one for each of the 600 expected
    // notes, this rules out lost, doubled and foreign rows alike.
    EXPECT_EQ(records.size(), 2 * Rows);
    const QStringList notes = Notes(records);
    for (int writer = 0; writer < 2; ++writer)
        for (int row = 0; row < Rows; ++row)
            EXPECT_EQ(notes.count(QStringLiteral("writer%1 %2").arg(writer).arg(row)), 1) << writer << " " << row;
    // The header is where two first writers can collide: if both found the file empty before
    // either held the lock, each would write one.
    EXPECT_EQ(Read(path).count("time,kind"), 1) << "one header";
}

// Whether process `pid` waits for a flock that another holds, as the kernel lists it.
bool Waits_For_A_File_Lock(qint64 pid)
{
    // A waiting lock is listed as "1: -> FLOCK ADVISORY WRITE 1234 ...", so after the split
    // words[1] is the arrow and words[5] the process. A lock that is held has no arrow, which
    // moves its words one place to the left.
    QFile locks("/proc/locks");
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    // simplified() folds the padding between the columns into single spaces, without which the
    // split would give empty words and shift the indexes. The empty piece after the last line end
    // has one word and is passed over by the size check.
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() > 5 && words[1] == "->" && words[2] == "FLOCK" && words[5] == QByteArray::number(pid))
            return true;
    }
    return false;
}

TEST(HistoryFile, ARowWaitsWhileAnotherConfiguratorIsHalfWayThroughItsOwn)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(History_File_Name);
    // Makes the file and its header, since the open below has no O_CREAT and the half-written row
    // should be a data row.
    ASSERT_TRUE(Append_History(path, Sample("OK", "first"), nullptr));
    const QByteArray row = Csv_Line(History_Values(Sample("OK", "held")));

    // This test is the other configurator: it holds the lock with half of its row written.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    // O_CLOEXEC matters here: a flock belongs to the open file, which a started process would
    // share through an inherited descriptor. The appender would then keep the lock alive after
    // this test has closed its own descriptor.
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ASSERT_EQ(::write(fd, row.constData(), 20), 20);
    QProcess appender;
    appender.start(qEnvironmentVariable("BIN_DIR") + "/history_appender", {path, "1", "waiting"});
    ASSERT_TRUE(appender.waitForStarted(20000)) << appender.errorString().toStdString();
    appender.write("go\n");
    ASSERT_TRUE(appender.waitForBytesWritten(20000));
    // Ends on either outcome, so that a wrong one is seen at once and not after the full minute:
    // the appender has finished without waiting, or the kernel lists it as waiting. The next check
    // tells the two apart.
    const bool waiting = QTest::qWaitFor(
        [&] { return appender.state() == QProcess::NotRunning || Waits_For_A_File_Lock(appender.processId()); }, 60000);
    EXPECT_TRUE(waiting && appender.state() != QProcess::NotRunning) << "added its row while another held the lock";
    // The row is completed from byte 20 on while the lock is still held. The close that follows is
    // what lets the lock go, as no other descriptor shares this open file.
    ASSERT_EQ(::write(fd, row.constData() + 20, size_t(row.size() - 20)), row.size() - 20);
    ::close(fd);
    ASSERT_TRUE(appender.waitForFinished(60000));
    EXPECT_EQ(appender.exitCode(), 0) << appender.readAllStandardError().toStdString();
    // "waiting 0" behind a whole "held" shows that the appender wrote only after the row was
    // complete. Written earlier, it would have landed in the middle of that row.
    EXPECT_EQ(Notes(Read_History(path)), QStringList({"first", "held", "waiting 0"}));
}

// The row is on the disk before the lock is let go: the sync comes while the lock is still held,
// and before the close that lets it go, so that a power cut never loses a row another
// configurator has already seen.
TEST(HistoryFile, TheRowIsSyncedWhileTheLockIsHeldAndBeforeItIsLetGo)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(History_File_Name);
    ASSERT_TRUE(Append_History(path, Sample("OK", "first"), nullptr));
    QStringList calls;
    // Tries the lock through a second open of the file. flock treats two opens as two owners even
    // within one process, so the lock Append_History holds in this same thread shows up as a
    // conflict. LOCK_NB is needed, as a blocking try would wait for ever on its own thread.
    const auto lockHeld = [&path] {
        const int other = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        // errno is read straight after flock, before the close below can change it. EWOULDBLOCK
        // alone counts as held; any other failure, such as a file that cannot be opened, counts as
        // not held.
        const bool held = other >= 0 && ::flock(other, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(other);
        return held;
    };
    // Kept for two uses: the replacements pass each call on to it, so the row is really synced and
    // closed, and it is put back afterwards.
    const History_Append_Calls system = System_History_Append_Calls();
    Set_History_Append_Calls({.Sync =
                                  [&](int fd) {
                                      calls.append(lockHeld() ? "sync under the lock" : "sync without the lock");
                                      return system.Sync(fd);
                                  },
                              .Close =
                                  [&](int fd) {
                                      calls.append("close");
                                      return system.Close(fd);
                                  }});
    const bool added = Append_History(path, Sample("OK", "second"), nullptr);
    // Put back before the first ASSERT, which may leave the test: the replacements hold references
    // to local variables and must not outlive them.
    Set_History_Append_Calls(system);
    ASSERT_TRUE(added);
    // The whole list is compared, so a second sync, a missing one or a sync after the close fails
    // too. The probe's own close goes straight to the system and is not recorded.
    EXPECT_EQ(calls, QStringList({"sync under the lock", "close"}));
    EXPECT_EQ(Notes(Read_History(path)), QStringList({"first", "second"}));
}

// The reader takes the file's length under the shared lock: a row that another configurator is
// half-way through is never shown cut, it waits for the row to be whole.
TEST(HistoryFile, TheReaderTakesTheLengthOnlyOnceARowIsWhole)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(History_File_Name);
    ASSERT_TRUE(Append_History(path, Sample("OK", "first"), nullptr));
    const QByteArray row = Csv_Line(History_Values(Sample("FAILED", "held")));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ASSERT_EQ(::write(fd, row.constData(), 20), 20);
    // A real thread is needed, as the reader is expected to block until this thread completes the
    // row. It opens the file for itself, so its lock conflicts with the one held here although
    // both belong to one process.
    auto reading = std::async(std::launch::async, [&path] {
        const History_File file(path);
        QStringList notes;
        // Older(10) gives up to the next ten entries from the newest backwards, and the loop runs
        // until the scan reaches the start of the file. Hence the notes come out newest first.
        for (History_Scan scan(file); !scan.At_Start();)
            for (const History_Entry& entry : scan.Older(10))
                notes.append(entry.Record.Note);
        return notes;
    });
    const bool waiting = QTest::qWaitFor(
        [&] {
            // A wait of zero seconds only asks whether the reader has finished. The kernel lists a
            // flock under its process, not its thread, so the process id of the test itself is the
            // one to look for.
            return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready
                   || Waits_For_A_File_Lock(QCoreApplication::applicationPid());
        },
        60000);
    EXPECT_TRUE(waiting && reading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        << "read the file's length while a row was half written";
    ASSERT_EQ(::write(fd, row.constData() + 20, size_t(row.size() - 20)), row.size() - 20);
    ::close(fd);
    // get() waits for the thread to end. "held" is there in full, so the length was taken after
    // the second half of the row had been written.
    EXPECT_EQ(reading.get(), QStringList({"held", "first"}));
}

// A row without a verdict is no record of a run: neither listed nor exported.
TEST(HistoryFile, ARowWithoutAVerdictIsNeitherListedNorExported)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(History_File_Name);
    Write(path, Csv_Line(History_Fields()) + Csv_Line(History_Values(Sample("OK", "first")))
                    + Csv_Line(History_Values(Sample("", "no verdict"))) + Csv_Line(History_Values(Sample("FAILED", "last"))));
    // Read_History lists in file order, oldest first, while the export is written newest first.
    // That is why the same two notes come back as "last", "first" from the exported file below.
    EXPECT_EQ(Notes(Read_History(path)), QStringList({"first", "last"}));
    const History_File file(path);
    QString error;
    ASSERT_TRUE(Export_History(file, folder.filePath("export.csv"), ProgramValues{}, &error)) << error.toStdString();
    EXPECT_EQ(Notes(Read_History(folder.filePath("export.csv"))), QStringList({"last", "first"}));
    // Looks at the raw bytes, because Read_History leaves out rows without a verdict and would
    // hide one that had been exported by mistake.
    EXPECT_FALSE(Read(folder.filePath("export.csv")).contains("no verdict"));
}

TEST(HistoryFile, AWriteThatFailsHalfWayIsReportedAndCutBackSoEveryRowStaysReadable)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(History_File_Name);
    ASSERT_TRUE(Append_History(path, Sample("OK", "first"), nullptr));
    ASSERT_TRUE(Append_History(path, Sample("OK", "second"), nullptr));
    const QByteArray before = Read(path);
    QString error;
    {
        // Room for a part of the row only.
        const File_Size_Limit full(rlim_t(before.size() + 40));
        // The limit is the old length plus 40 bytes, less than a row needs. The system takes what
        // fits and refuses the rest with EFBIG, so a part of the row is in the file before the
        // failure is known.
        EXPECT_FALSE(Append_History(path, Sample("FAILED", "third"), &error)) << "a failed write is never a success";
    }
    // The reason given is that of the failed write. It has to be kept through the cutting back,
    // whose own calls may change errno.
    EXPECT_EQ(error, Strerror(EFBIG));
    EXPECT_EQ(Read(path), before) << "cut back to its old length, no part of a row left";
    // The limit is gone with the block above, so this shows that the failure left nothing behind
    // that spoils the next row.
    ASSERT_TRUE(Append_History(path, Sample("OK", "third"), &error)) << error.toStdString();
    EXPECT_EQ(Notes(Read_History(path)), QStringList({"first", "second", "third"}));
}

TEST(HistoryFile, ALinkIsWrittenThroughItsTargetKeepingItsPermissions)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("shared"));
    const QString target = folder.filePath("shared/history.csv");
    const QString path = folder.filePath(History_File_Name);
    ASSERT_TRUE(Append_History(target, Sample("OK", "first"), nullptr));
    // Set by hand so that the check at the end does not depend on the umask. A file newly made in
    // the target's place would most likely come out with other permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    ASSERT_EQ(::symlink("shared/history.csv", QFile::encodeName(path).constData()), 0);

    QString error;
    ASSERT_TRUE(Append_History(path, Sample("OK", "second"), &error)) << error.toStdString();
    struct stat link {}, file {};
    // lstat looks at the link itself, where stat would follow it. A writer that renames a new file
    // over the path would leave a regular file here.
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "still a link";
    ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &file), 0);
    EXPECT_TRUE(S_ISREG(file.st_mode));
    // The mask drops the file type bits from st_mode and leaves the permissions with the set-user,
    // set-group and sticky bits.
    EXPECT_EQ(file.st_mode & 07777, 0600u) << "never readable by others";
    EXPECT_EQ(Notes(Read_History(target)), QStringList({"first", "second"}));
}

TEST(HistoryFile, ALinkToAFileTheUserMayNotWriteIsRefusedAndLeftAsItWas)
{
    QTemporaryDir folder;
    const QString target = folder.filePath("readonly.csv");
    const QString path = folder.filePath(History_File_Name);
    ASSERT_TRUE(Append_History(target, Sample("OK", "first"), nullptr));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
    ASSERT_EQ(::symlink("readonly.csv", QFile::encodeName(path).constData()), 0);
    const QByteArray before = Read(target);

    QString error;
    // Mode 0444 does not hold back root, so a plain call would succeed when the tests run as root.
    Run_Bound_By_Permissions([&] { EXPECT_FALSE(Append_History(path, Sample("OK", "second"), &error)); });
    EXPECT_EQ(error, Strerror(EACCES));
    struct stat link {}, file {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "no copy in its place";
    ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &file), 0);
    EXPECT_EQ(file.st_mode & 07777, 0444u);
    EXPECT_EQ(Read(target), before);
}

TEST(HistoryFile, ARunWhoseRowCannotBeWrittenSaysSoAndMakesNoFileThroughALinkThatLeadsNowhere)
{
    QTemporaryDir folder;
    // The values are shared by the whole test program, and the run takes the place of its history
    // from Project_Dir. So the test clears the folder again at the end.
    ProgramValues& values = Program_Values();
    values.Project_Dir = folder.path();
    const QString path = folder.filePath(History_File_Name);
    // The folder of the target exists and only the file is missing, so an ordinary open with
    // O_CREAT would follow the link and make it. ENOENT therefore shows that the append declines
    // to create a file through a link.
    ASSERT_TRUE(QDir(folder.path()).mkdir("elsewhere"));
    ASSERT_EQ(::symlink("elsewhere/history.csv", QFile::encodeName(path).constData()), 0);
    QStringList shown;
    // Takes the place of the message box, which would wait for a click, and keeps the text for the
    // checks below.
    Set_Message_Handler([&](MessageKind kind, const QString& text) {
        EXPECT_EQ(kind, MessageKind::Error);
        shown.append(text);
        return MessageAnswer::Ok;
    });
    Start_Recorded_Run("/bin/true", "", {"update", "ethernet", "127.0.0.1", "FW NO PW NO", 2, {}, {}});
    // The handler writes to `shown`, a local variable, so it is removed before an ASSERT can leave
    // the test. The message must have come by now, which means that the run has ended and tried to
    // record itself within the call above.
    Set_Message_Handler({});
    values.Project_Dir.clear();
    ASSERT_EQ(shown.size(), 1);
    // The message names the link the user knows, not the target it leads to, followed by the
    // reason from the system.
    EXPECT_TRUE(shown[0].endsWith("\n" + path + ": " + Strerror(ENOENT))) << shown[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("elsewhere/history.csv")));
}

TEST(HistoryFile, ARowAfterALastRowWithoutALineEndIsNotGluedToIt)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(History_File_Name);
    QByteArray foreign = Long_History(1);
    // Takes away the two bytes "\r\n". Without a line end put in first, the new row would start
    // inside the last field of "row 0" and both would be lost as records.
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
    // All that follows the first line feed, so the data row without the header, to be used again
    // below with another note.
    const QByteArray firstRow = good.mid(good.indexOf('\n') + 1);
    // A quote left open, a quote inside an unquoted field, text after a closing quote, a line
    // longer than any row: each a row of its own that cannot be read.
    QByteArray text = good;
    // CSV lets a quoted field run over line ends. A reader that allowed this would take everything
    // after the open quote, up to the next quote, for one field and lose the rows between.
    text += "2026-12-16T10:00:00+01:00,update,serial,\"/dev/ttyUSB0,,,,,,,,,,OK,,open quote\r\n";
    text += "2026-12-16T10:00:00+01:00,update,serial,/dev/ttyUSB0,AB\"C,,,,,,,,,,OK,,\r\n";
    text += "2026-12-16T10:00:00+01:00,update,serial,\"/dev/ttyUSB0\"x,,,,,,,,,,,OK,,\r\n";
    text += "2026-12-16T10:00:00+01:00,update,serial,/dev/ttyUSB0,,,,,,,,,,,OK,," + QByteArray(100000, 'x') + "\r\n";
    text += "\r\n";
    // replace() changes the array it is called on, so it works on a copy. This good row behind all
    // the bad ones shows that reading picks up again at the next line.
    text += QByteArray(firstRow).replace("row 0", "row 1");
    Write(path, text);
    ASSERT_TRUE(Append_History(path, Sample("OK", "added"), nullptr));
    EXPECT_EQ(Notes(Read_History(path)), QStringList({"row 0", "row 1", "added"}));
}

TEST(HistoryFile, QuotesCommasAndLineEndsInAFieldLeaveEveryRowReadable)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(History_File_Name);
    const QStringList serials = {"AB\"C", "A,B", "A\nB", "A\rB", "A\r\nB", "\"", ""};
    for (const QString& serial : serials) {
        // The serial also goes in as the note, so each odd string is tested in two columns of the
        // same row.
        History_Record record = Sample("OK", serial);
        record.Adapter_Serial = serial;
        ASSERT_TRUE(Append_History(path, record, nullptr));
    }
    const QList<History_Record> records = Read_History(path);
    ASSERT_EQ(records.size(), serials.size());
    // Quotes and commas come back as they were, since CSV quoting carries them. Line ends come
    // back as visible text: "A\r\nB" is stored as A\x0D\x0AB, so that a row never takes more than
    // one line.
    const QStringList stored = {"AB\"C", "A,B", "A\\x0AB", "A\\x0DB", "A\\x0D\\x0AB", "\"", ""};
    for (qsizetype i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].Adapter_Serial, stored[i]);
    // Seven rows and the header make eight line feeds. A raw one inside a field would raise the
    // count.
    EXPECT_EQ(Read(path).count('\n'), serials.size() + 1) << "one line a row";
}

TEST(HistoryFile, CsvFieldsAreQuotedForQuotesCommasAndLineEndsAndReadBackAsWritten)
{
    // A field is quoted only when it needs it, and a quote inside is doubled: a lone quote becomes
    // four, two around it and two for itself. Csv_Line keeps a line feed raw inside the quotes; it
    // does no escaping of its own.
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
        // Parse_Csv_Line takes a line without its line end, so the two bytes "\r\n" are taken off
        // first.
        EXPECT_EQ(Parse_Csv_Line(QByteArrayView(c.line).chopped(2)), c.values);
    }
    // Refused whole, not read as far as possible. In the fourth, a,"b"", the doubled quote stands
    // for a quote in the text, so the field is never closed.
    for (const QByteArray bad : {"\"open", "AB\"C", "\"a\"b", "a,\"b\"\"", "\"a\",\"b"})
        EXPECT_EQ(Parse_Csv_Line(bad), std::nullopt) << bad.constData();
    // An empty field and a quoted empty one read the same, and a comma at the end of a field still
    // starts another, so this line has three fields.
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
    // With the line ends gone, no byte below 0x20 may be left. The cast below matters where char
    // is signed: the bytes of UTF-8 letters would be negative there and fail the comparison.
    const QByteArray withoutLineEnds = QByteArray(text).replace("\r\n", "");
    for (const char byte : withoutLineEnds)
        EXPECT_TRUE(static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F) << "raw byte " << int(byte);
    // The loop above finds only control characters of one byte. This one takes three bytes in
    // UTF-8, all above 0x7F, and needs a check of its own.
    EXPECT_FALSE(text.contains("\u202E")) << "no right-to-left override";

    // A foreign row written raw is shown escaped.
    Write(path, text + "2026-12-16T10:00:00+01:00,update,serial,\x1B]0;title\x07,,,,,,,,,,,OK,,\r\n");
    ProgramValues& values = Program_Values();
    values.Project_Dir = folder.path();
    History_Dialog window;
    window.show();
    const QAbstractItemModel* table = window.Table->model();
    ASSERT_EQ(table->rowCount(), 2);
    // The foreign row was written last, so it is listed first. It has no serial and shows the port
    // alone; the row below it shows the port with the serial in brackets.
    EXPECT_EQ(table->index(0, 2).data().toString(), "\\x1B]0;title\\x07");
    EXPECT_EQ(table->index(1, 2).data().toString(), "nul\\x00\\x09\\x7F (\\x85\\u202Eevil\\u200B\\u2028)");
    values.Project_Dir.clear();
}

TEST(HistoryWindow, AnAdapterSerialWithAQuoteHidesNoRow)
{
    QTemporaryDir folder;
    ProgramValues& values = Program_Values();
    values.Project_Dir = folder.path();
    const QString path = folder.filePath(History_File_Name);
    ASSERT_TRUE(Append_History(path, Sample("OK", "before"), nullptr));
    History_Record quoted = Sample("FAILED", "quoted");
    // The row with the quote stands between two others, so a reader that lost its place at the
    // quote would hide "after" as well, and the count of three would fail.
    quoted.Adapter_Serial = "AB\"C";
    ASSERT_TRUE(Append_History(path, quoted, nullptr));
    ASSERT_TRUE(Append_History(path, Sample("OK", "after"), nullptr));

    History_Dialog window;
    window.show();
    const QAbstractItemModel* table = window.Table->model();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->index(1, 2).data().toString(), "/dev/ttyUSB0 (AB\"C)");
    EXPECT_EQ(table->index(1, 3).data().toString(), "FAILED");
    values.Project_Dir.clear();
}

TEST(HistoryWindow, ALongHistoryIsListedFromItsNewestRowsAPieceAtATimeAsItIsScrolled)
{
    QTemporaryDir folder;
    ProgramValues& values = Program_Values();
    values.Project_Dir = folder.path();
    constexpr int Rows = 20000;  // several pieces of the file and of the list
    // Written in one go, as Append_History would lock and sync the file for each of the 20000
    // rows.
    Write(folder.filePath(History_File_Name), Long_History(Rows));

    History_Dialog window;
    window.show();
    QAbstractItemModel* table = window.Table->model();
    ASSERT_GT(table->rowCount(), 0);
    EXPECT_LT(table->rowCount(), Rows) << "not read whole to be opened";
    EXPECT_TRUE(table->index(0, 4).data().toString().endsWith("row 19999")) << "newest first";
    const int listed = table->rowCount();
    // At the bottom the view asks its model for more rows through fetchMore. Events must run for
    // this, hence the wait that follows.
    window.Table->scrollToBottom();
    EXPECT_TRUE(QTest::qWaitFor([&] { return table->rowCount() > listed; }, 20000)) << "more rows as it is scrolled";
    // Fetches the rest without scrolling. The loop ends only if the model stops offering more once
    // the first row of the file has been listed.
    while (table->canFetchMore({}))
        table->fetchMore({});
    ASSERT_EQ(table->rowCount(), Rows);
    // Samples 21 rows over the whole list: list row 997, for one, must be "row 19002" (19999 -
    // 997). A piece that was skipped or listed twice would shift all the rows after it.
    for (int row = 0; row < Rows; row += 997)
        ASSERT_TRUE(table->index(row, 4).data().toString().endsWith(QStringLiteral("row %1").arg(Rows - 1 - row))) << row;
    EXPECT_TRUE(table->index(Rows - 1, 4).data().toString().endsWith("row 0"));

    // The export holds every row, newest first, also those never scrolled to.
    window.Load_History();
    const QString exported = folder.filePath("export.csv");
    QString error;
    ASSERT_TRUE(window.Export_Csv(exported, &error)) << error.toStdString();
    const QList<History_Record> records = Read_History(exported);
    ASSERT_EQ(records.size(), Rows);
    EXPECT_EQ(records.first().Note, QStringLiteral("row %1").arg(Rows - 1));
    EXPECT_EQ(records.last().Note, "row 0");
    values.Project_Dir.clear();
}

TEST(HistoryExport, FieldsASpreadsheetWouldTakeForFormulasAreLedByAQuote)
{
    // Only the first character counts, so "A=B" stays as it is. It is judged before the escaping:
    // a tab at the start becomes \x09, which begins with a harmless backslash, yet the field still
    // gets its quote.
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
        text += Csv_Line(History_Values(record));
    }
    Write(path, text);
    const History_File file(path);
    QString error;
    ASSERT_TRUE(Export_History(file, folder.filePath("export.csv"), ProgramValues{}, &error)) << error.toStdString();
    // The added quote is for values only. A changed header would no longer match the field names.
    EXPECT_TRUE(Read(folder.filePath("export.csv")).startsWith(Csv_Line(History_Fields()))) << "the header as it is";
    const QList<History_Record> exported = Read_History(folder.filePath("export.csv"));
    ASSERT_EQ(exported.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // With eight cases, the first one written is the last one exported: i = 0 reads index 7.
        const History_Record& record = exported[qsizetype(std::size(cases) - 1 - i)];  // newest first
        EXPECT_EQ(record.Adapter_Serial, cases[i].exported) << cases[i].exported.toStdString();
        EXPECT_EQ(record.Note, cases[i].exported);
    }
    // The export does not make the missing folder; it fails and passes on the reason from the
    // system.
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
    // Texts are looked up by number, so the list must be long enough for the two set below. The
    // others stay empty, and an unexpected text would show as a wrong error.
    values.Texts = QStringList(200, QString());
    values.Texts[Text_Export_Kept_File] = "kept";
    values.Texts[Text_Export_Not_A_File] = "no file";
    // Puts the test's values in place of the shared ones and keeps the old ones, which the last
    // line of the test puts back.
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
    // A hard link has a path of its own and is no symbolic link, so comparing resolved paths would
    // not reveal it as the history. Only the identity of the file, its device and inode, does.
    ASSERT_EQ(::link(QFile::encodeName(history).constData(), QFile::encodeName(folder.filePath("out/hard.csv")).constData()), 0);
    // Opening a pipe for writing blocks while nobody reads it, so the export has to find out what
    // it is without such an open, or this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("out/fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/null", folder.filePath("out/null")));
    ASSERT_TRUE(QFile::link(folder.filePath("out/nowhere"), folder.filePath("out/dangling.csv")));
    const History_File file(history);

    // MASTER/new.csv does not exist and is still refused, so the folder decides there and not the
    // file. The path with ".." shows that the spelling of a path makes no difference. The dangling
    // link gets the reason from the system, as neither of the two texts fits it.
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
    // Checked after all the refusals: an export that emptied its target before looking at it would
    // have lost the rows here, through any of the history's names.
    EXPECT_EQ(Read(history), rows);
    struct stat entry {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder.filePath("out/fifo")).constData(), &entry), 0);
    EXPECT_TRUE(S_ISFIFO(entry.st_mode));
    EXPECT_TRUE(QFileInfo(folder.filePath("out/dangling.csv")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("out/nowhere")));

    // Through a link: the target gets the rows and keeps its permissions, the link stays.
    Write(folder.filePath("out/target.csv"), "old");
    // 0640 is unlike what a new file gets under the common umask of 022, which is 0644, so a
    // target replaced by a new file would show.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.filePath("out/target.csv")).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(folder.filePath("out/target.csv"), folder.filePath("out/export.csv")));
    QString error;
    ASSERT_TRUE(Export_History(file, folder.filePath("out/export.csv"), values, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(folder.filePath("out/export.csv")).isSymLink());
    // The exported row is read through the target's own name, which shows that it went through the
    // link and that the old text made way for it.
    EXPECT_EQ(Read_History(folder.filePath("out/target.csv")).size(), 1);
    ASSERT_EQ(::stat(QFile::encodeName(folder.filePath("out/target.csv")).constData(), &entry), 0);
    EXPECT_EQ(entry.st_mode & 07777, 0640u);
    Program_Values() = kept;
}

}  // namespace
