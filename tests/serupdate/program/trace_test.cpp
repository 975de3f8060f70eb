// The trace of the real serupdate (SERUPDATE_TRACE): what it names of a run's faults and
// retries, its bound, and a pipe that nobody reads.

#include "device_options.h"
#include "sim_device.h"
#include "updater_process.h"
#include "updater_test_support.h"

#include <QRegularExpression>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lines of a trace file without their leading milliseconds; checks that every line has them and
// that they never go back within a run.
QStringList Trace_Events(const QString& path)
{
    QStringList events;
    long long previous = 0;
    for (const QString& line : QString::fromUtf8(Read_Test_File(path)).split('\n', Qt::SkipEmptyParts)) {
        const QString stamp = line.left(8).trimmed();
        bool number = false;
        const long long ms = stamp.toLongLong(&number);
        EXPECT_TRUE(number && line.size() > 9 && line[8] == ' ') << line.toStdString();
        events << line.mid(9);
        if (events.last().startsWith("serupdate "))
            previous = 0;  // a run begins
        EXPECT_GE(ms, previous) << line.toStdString();
        previous = ms;
    }
    return events;
}

// One late and one corrupted reply during the read-back: the trace names both, the retries they
// cause, and the final status.
TEST(UpdaterProgram, TraceNamesEveryFaultItsRetriesAndTheFinalStatus)
{
    // Answers: the four that find the step, identifier, eight acknowledgements, the 57-byte read
    // that the read-back begins with (the acknowledgements do not show where the device stands),
    // then the read-back: the reply for block 0 comes late (asked for again, and once more to agree),
    // a reply after it is spoilt (where it lands depends on how the late one is settled).
    SimDevice device({"--delay", "10", "--fault", "late:1:600:14", "--fault", "corrupt:1:0:17"});
    Workspace workspace;
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), Test_Bytes(1000, 40));
    const QString tracePath = workspace.Root.filePath("trace.txt");
    Updater updater(workspace.Parameters(device.Port(), "FW FR NO NO"), true, {{"SERUPDATE_TRACE", tracePath}});
    ASSERT_TRUE(updater.Finish());
    EXPECT_EQ(updater.Lines(), Lines("OK", "OK", "Not Used"));

    const QStringList events = Trace_Events(tracePath);
    const auto has = [&](const QString& text) { return !events.filter(text).isEmpty(); };
    EXPECT_TRUE(has("serupdate ")) << "the run's first line names the start";
    EXPECT_TRUE(has(QString("port %1 open").arg(QString::fromStdString(device.Port()))));
    EXPECT_TRUE(has("identity check: identifier 0, hardware type 0: matches"));
    EXPECT_TRUE(has("status: INIT : OK | FIRMWARE : Write in Progress... | PROJECT : Not Used"));
    EXPECT_TRUE(has("status: INIT : OK | FIRMWARE : Read in Progress... | PROJECT : Not Used"));
    EXPECT_EQ(events.filter(QRegularExpression("^send 00004[0-3][08]0020080")).size(), 8) << "eight blocks written";
    EXPECT_EQ(events.filter("(8 bytes, O.K.)").size(), 8);

    // The late reply: nothing within the wait (twice the device's 10 ms and a margin: known lost
    // well within 0.1 s), and the request again. Which answer the spoilt one is depends on how the
    // late one was settled (its digits may all come before the next reply, or the next reply is
    // confirmed by a further read), so it is looked for by its verdict.
    EXPECT_FALSE(events.filter(QRegularExpression("^time-out: 0 of 258 reply bytes within [0-9]{1,2} ms$")).isEmpty());
    EXPECT_TRUE(has("retry: block 004000 asked for again: no reply"));
    EXPECT_GE(events.filter("send 00004000030080").size(), 2);
    // The spoilt reply: its checksum fails, and its block is asked for again.
    EXPECT_TRUE(has("checksum fails: "));
    EXPECT_FALSE(events.filter(QRegularExpression("^retry: block 00[0-9A-F]{4} asked for again: "
                                                  "(checksum fails|more came than one reply)$"))
                     .isEmpty());

    EXPECT_EQ(events.last(), "sequence ends: INIT : OK | FIRMWARE : OK | PROJECT : Not Used");
}

// The trace file stops at its bound with a last line saying so; a later run keeps within it too.
TEST(UpdaterProgram, TraceStopsAtItsBound)
{
    SimDevice device(Quick);
    Workspace workspace;
    Write_Test_File(workspace.Project(), Test_Bytes(300, 41));
    const QString tracePath = workspace.Root.filePath("trace.txt");
    const Updater::Settings settings{{"SERUPDATE_TRACE", tracePath}, {"SERUPDATE_TRACE_LIMIT", "1500"}};
    for (int run = 0; run < 2; ++run) {
        Updater updater(workspace.Parameters(device.Port(), "NO NO PW PR"), true, settings);
        ASSERT_TRUE(updater.Finish());
        EXPECT_EQ(updater.Lines(), Lines("OK", "Not Used", "OK")) << "a full trace never stops the update";
        const QByteArray trace = Read_Test_File(tracePath);
        EXPECT_LE(trace.size(), 1500);
        EXPECT_GT(trace.size(), 1000) << "the trace uses its room";
        const QStringList events = Trace_Events(tracePath);
        ASSERT_FALSE(events.isEmpty());
        EXPECT_EQ(events.last(), "trace ends: the file has reached its limit of 1500 bytes");
    }
}

// A trace into a pipe that nobody reads, or whose reader stops reading: the update runs to its
// end and the program ends with it.
TEST(UpdaterProgram, TraceIntoAPipeNeverHoldsTheUpdateOrTheEnd)
{
    SimDevice device(Quick);
    Workspace workspace;
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), Test_Bytes(16384, 42));  // a trace far above a pipe's room
    for (const bool withReader : {false, true}) {
        SCOPED_TRACE(withReader ? "a reader that never reads" : "no reader");
        const QString pipePath = workspace.Root.filePath(withReader ? "stalled" : "unread");
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipePath).constData(), 0600), 0);
        int reader = -1;
        if (withReader) {
            reader = ::open(QFile::encodeName(pipePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(reader, 0);
            ::fcntl(reader, F_SETPIPE_SZ, 4096);
        }
        Updater updater(workspace.Parameters(device.Port(), "FW FR NO NO"), true, {{"SERUPDATE_TRACE", pipePath}});
        ASSERT_TRUE(updater.Finish());
        EXPECT_EQ(updater.Lines(), Lines("OK", "OK", "Not Used"));
        EXPECT_EQ(updater.ExitCode(), 0);
        if (reader >= 0)
            ::close(reader);
    }
}

}  // namespace
