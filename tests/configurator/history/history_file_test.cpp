// The history file as a technician could lose it: several configurators recording at once, a
// write that fails half-way, a file that is a link.

#include "bound_by_permissions.h"
#include "common/program_values.h"
#include "history_samples.h"
#include "history/csv_line.h"
#include "history/history_reader.h"
#include "history/update_history.h"
#include "update_dialogs/recorded_run.h"
#include "widgets/message_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <future>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files may grow only up to `limit` bytes while it lives, as on a full disk; a write past it
// fails with EFBIG instead of ending the process.
class File_Size_Limit {
public:
    explicit File_Size_Limit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &before);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = before;
        lowered.rlim_cur = limit;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    ~File_Size_Limit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before);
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
    std::array<QProcess, 2> appenders;
    for (size_t i = 0; i < appenders.size(); ++i) {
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
    EXPECT_EQ(records.size(), 2 * Rows);
    const QStringList notes = Notes(records);
    for (int writer = 0; writer < 2; ++writer)
        for (int row = 0; row < Rows; ++row)
            EXPECT_EQ(notes.count(QStringLiteral("writer%1 %2").arg(writer).arg(row)), 1) << writer << " " << row;
    EXPECT_EQ(Read(path).count("time,kind"), 1) << "one header";
}

// Whether process `pid` waits for a flock that another holds, as the kernel lists it.
bool Waits_For_A_File_Lock(qint64 pid)
{
    QFile locks("/proc/locks");
    if (!locks.open(QIODevice::ReadOnly))
        return false;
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
    ASSERT_TRUE(Append_History(path, Sample("OK", "first"), nullptr));
    const QByteArray row = Csv_Line(History_Values(Sample("OK", "held")));

    // This test is the other configurator: it holds the lock with half of its row written.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ASSERT_EQ(::write(fd, row.constData(), 20), 20);
    QProcess appender;
    appender.start(qEnvironmentVariable("BIN_DIR") + "/history_appender", {path, "1", "waiting"});
    ASSERT_TRUE(appender.waitForStarted(20000)) << appender.errorString().toStdString();
    appender.write("go\n");
    ASSERT_TRUE(appender.waitForBytesWritten(20000));
    const bool waiting = QTest::qWaitFor(
        [&] { return appender.state() == QProcess::NotRunning || Waits_For_A_File_Lock(appender.processId()); }, 60000);
    EXPECT_TRUE(waiting && appender.state() != QProcess::NotRunning) << "added its row while another held the lock";
    ASSERT_EQ(::write(fd, row.constData() + 20, size_t(row.size() - 20)), row.size() - 20);
    ::close(fd);
    ASSERT_TRUE(appender.waitForFinished(60000));
    EXPECT_EQ(appender.exitCode(), 0) << appender.readAllStandardError().toStdString();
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
    const auto lockHeld = [&path] {
        const int other = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        const bool held = other >= 0 && ::flock(other, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(other);
        return held;
    };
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
    Set_History_Append_Calls(system);
    ASSERT_TRUE(added);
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
    auto reading = std::async(std::launch::async, [&path] {
        const History_File file(path);
        QStringList notes;
        for (History_Scan scan(file); !scan.At_Start();)
            for (const History_Entry& entry : scan.Older(10))
                notes.append(entry.Record.Note);
        return notes;
    });
    const bool waiting = QTest::qWaitFor(
        [&] {
            return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready
                   || Waits_For_A_File_Lock(QCoreApplication::applicationPid());
        },
        60000);
    EXPECT_TRUE(waiting && reading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        << "read the file's length while a row was half written";
    ASSERT_EQ(::write(fd, row.constData() + 20, size_t(row.size() - 20)), row.size() - 20);
    ::close(fd);
    EXPECT_EQ(reading.get(), QStringList({"held", "first"}));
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
        EXPECT_FALSE(Append_History(path, Sample("FAILED", "third"), &error)) << "a failed write is never a success";
    }
    EXPECT_EQ(error, Strerror(EFBIG));
    EXPECT_EQ(Read(path), before) << "cut back to its old length, no part of a row left";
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
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    ASSERT_EQ(::symlink("shared/history.csv", QFile::encodeName(path).constData()), 0);

    QString error;
    ASSERT_TRUE(Append_History(path, Sample("OK", "second"), &error)) << error.toStdString();
    struct stat link {}, file {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "still a link";
    ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &file), 0);
    EXPECT_TRUE(S_ISREG(file.st_mode));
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
    ProgramValues& values = Program_Values();
    values.Project_Dir = folder.path();
    const QString path = folder.filePath(History_File_Name);
    ASSERT_TRUE(QDir(folder.path()).mkdir("elsewhere"));
    ASSERT_EQ(::symlink("elsewhere/history.csv", QFile::encodeName(path).constData()), 0);
    QStringList shown;
    Set_Message_Handler([&](MessageKind kind, const QString& text) {
        EXPECT_EQ(kind, MessageKind::Error);
        shown.append(text);
        return MessageAnswer::Ok;
    });
    Start_Recorded_Run("/bin/true", "", {"update", "ethernet", "127.0.0.1", "FW NO PW NO", 2, {}, {}});
    Set_Message_Handler({});
    values.Project_Dir.clear();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].endsWith("\n" + path + ": " + Strerror(ENOENT))) << shown[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("elsewhere/history.csv")));
}

}  // namespace
