// The outputs of the real serupdate when their readers never read or their files cannot be
// written: the run still ends, and each loss is said.

#include "device_options.h"
#include "sim_device.h"
#include "updater_process.h"
#include "updater_test_support.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The record into a named pipe: a reader gets it; without a reader the run still ends, at once,
// and says that the record was not delivered.
TEST(UpdaterProgram, ResultRecordIntoAPipeNeverHoldsTheEnd)
{
    SimDevice device(Quick);
    Workspace workspace;
    Write_Test_File(workspace.Project(), Test_Bytes(300, 63));
    const QString pipePath = workspace.Root.filePath("record-pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipePath).constData(), 0600), 0);
    {
        Updater unread(workspace.Parameters(device.Port(), "NO NO PW NO"), true, {{"SERUPDATE_RESULT", pipePath}}, true);
        ASSERT_TRUE(unread.Finish(60000)) << "a pipe that nobody reads holds the end of the run";
        EXPECT_EQ(unread.ExitCode(), 3) << "the record is lost";
        EXPECT_TRUE(unread.Errors().contains("the result record was not delivered: " + pipePath + ": a pipe that nobody reads"));
    }
    const int reader = ::open(QFile::encodeName(pipePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    {
        // A reader that does not read, on a pipe already full: the run waits a moment, then ends.
        const int filler = ::open(QFile::encodeName(pipePath).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(filler, 0);
        ::fcntl(filler, F_SETPIPE_SZ, 4096);
        const QByteArray fill(4096, 'x');
        while (::write(filler, fill.constData(), fill.size()) > 0) {
        }
        Updater stalled(workspace.Parameters(device.Port(), "NO NO PW NO"), true, {{"SERUPDATE_RESULT", pipePath}}, true);
        ASSERT_TRUE(stalled.Finish(60000)) << "a reader that does not read holds the end of the run";
        EXPECT_EQ(stalled.ExitCode(), 3);
        EXPECT_TRUE(stalled.Errors().contains(": its reader does not read"));
        char drain[4096];
        while (::read(reader, drain, sizeof drain) > 0) {
        }
        ::close(filler);
    }
    Updater read(workspace.Parameters(device.Port(), "NO NO PW NO"), true, {{"SERUPDATE_RESULT", pipePath}}, true);
    ASSERT_TRUE(read.Finish(60000));
    EXPECT_FALSE(read.Errors().contains("not delivered"));
    char bytes[4096];
    const ssize_t n = ::read(reader, bytes, sizeof bytes);
    ::close(reader);
    ASSERT_GT(n, 0);
    const QJsonObject record = QJsonDocument::fromJson(QByteArray(bytes, static_cast<int>(n))).object();
    EXPECT_EQ(record["verdict"].toString(), "OK");
    EXPECT_TRUE(QFileInfo(pipePath).isFile() == false && QFileInfo::exists(pipePath)) << "the pipe stays a pipe";
}

// Descriptors handed in by the caller are blocking: a record, progress lines and the status lines
// into a pipe that is full and never read hold the run no longer than the reader's grace, and
// each loss is said on standard error; the lost record also in the exit status.
TEST(UpdaterProgram, InheritedPipesThatAreNeverReadNeverHoldTheRun)
{
    SimDevice device(Quick);
    Workspace workspace;
    Write_Test_File(workspace.Project(), Test_Bytes(300, 64));
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);  // blocking, as a shell makes it
    ::fcntl(pipe[1], F_SETPIPE_SZ, 4096);
    ::fcntl(pipe[1], F_SETFL, O_NONBLOCK);
    const QByteArray fill(4096, 'x');
    while (::write(pipe[1], fill.constData(), fill.size()) > 0) {
    }
    ::fcntl(pipe[1], F_SETFL, 0);
    QProcess updater;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("SERUPDATE_EXIT_WHEN_DONE", "1");
    environment.insert("SERUPDATE_RESULT", "/dev/fd/3");
    environment.insert("SERUPDATE_PROGRESS", "/dev/fd/3");
    environment.remove("SERUPDATE_TRACE");
    updater.setProcessEnvironment(environment);
    updater.setStandardOutputFile(QProcess::nullDevice());
    updater.setChildProcessModifier([fd = pipe[1]] {
        ::dup2(fd, 3);
        ::dup2(fd, STDOUT_FILENO);
    });
    const auto started = std::chrono::steady_clock::now();
    updater.start(qEnvironmentVariable("BIN_DIR") + "/serupdate", workspace.Parameters(device.Port(), "NO NO PW NO"));
    const bool ended = updater.waitForFinished(60000);
    if (!ended)
        updater.kill();
    ASSERT_TRUE(ended) << "a full pipe holds the run";
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(updater.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(updater.exitCode(), 3);
    const QString errors = QString::fromUtf8(updater.readAllStandardError());
    EXPECT_TRUE(errors.contains("the result record was not delivered: /dev/fd/3: its reader does not read")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("progress lines cut short: /dev/fd/3: ")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("status lines cut short: standard output: ")) << errors.toStdString();
    ::close(pipe[0]);
    ::close(pipe[1]);
}

// Outputs that fail (a full disk) are said, never passed over as if written.
TEST(UpdaterProgram, OutputsThatCannotBeWrittenAreSaid)
{
    SimDevice device(Quick);
    Workspace workspace;
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), Test_Bytes(4096, 65));
    Updater updater(workspace.Parameters(device.Port(), "FW NO NO NO"), true,
                    {{"SERUPDATE_PROGRESS", "/dev/full"}, {"SERUPDATE_TRACE", "/dev/full"}, {"SERUPDATE_RESULT", "/dev/full"}},
                    true);
    ASSERT_TRUE(updater.Finish());
    EXPECT_EQ(updater.Lines(), Lines("OK", "OK", "Not Used"));
    EXPECT_EQ(updater.ExitCode(), 3);
    const QString errors = updater.Errors();
    EXPECT_TRUE(errors.contains("progress lines cut short: /dev/full: " + QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains("the trace was cut short: /dev/full: " + QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains("the result record was not delivered: /dev/full: ")) << errors.toStdString();
}

}  // namespace
