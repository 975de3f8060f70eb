// How a run of the real serupdate ends when it is stopped during its start, and when its device
// falls silent with nobody in front of the window.

#include "sim_device.h"
#include "updater_process.h"
#include "updater_test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>

namespace {

using Clock = std::chrono::steady_clock;

// Waits until the trace holds `text`; false when the program ended first or it took too long.
bool Wait_For_Trace(Updater& run, const QString& tracePath, const QString& text)
{
    if (!run.Process.waitForStarted(30000))
        return false;
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < deadline && run.Process.state() == QProcess::Running) {
        if (QString::fromUtf8(Read_Test_File(tracePath)).contains(text))
            return true;
        run.Process.waitForFinished(5);
    }
    return false;
}

QJsonObject Record(const QString& path)
{
    return QJsonDocument::fromJson(Read_Test_File(path)).object();
}

// A stop anywhere in the start (the port opened, the identifier come, the identity judged, the
// pause after it) leaves the device as it was: no block of the firmware is ever sent.
TEST(RunEnd, AStopDuringTheStartWritesNothing)
{
    for (const char* moment : {"open at 115200", "from a valid reply", "identity check:", "status: INIT : OK"}) {
        SCOPED_TRACE(moment);
        SimDevice device({"--no-pace", "--delay-data", "100"});
        Workspace workspace;
        Write_Test_File(workspace.Firmware("fw_rpm.sim"), Test_Bytes(4000, 41));
        const QString trace = workspace.Root.filePath("trace.txt");
        const QString record = workspace.Root.filePath("record.json");
        Updater run(workspace.Parameters(device.Port(), "FW FR NO NO"), true,
                    {{"SERUPDATE_TRACE", trace}, {"SERUPDATE_RESULT", record}});
        ASSERT_TRUE(Wait_For_Trace(run, trace, moment));
        ::kill(static_cast<pid_t>(run.Process.processId()), SIGTERM);
        ASSERT_TRUE(run.Finish(30000));
        EXPECT_EQ(device.Counted().Writes, 0) << "nothing is written after the stop";
        EXPECT_EQ(run.ExitCode(), 1);
        EXPECT_EQ(Record(record)["verdict"], QStringLiteral("INTERRUPTED"));
        EXPECT_TRUE(Read_Back_Files(workspace.Master()).isEmpty());
    }
}

// Unattended, a device that stops answering in the middle of a transfer ends the run as failed a
// moment after the silence bound, saying why; the firmware line says "Error".
TEST(RunEnd, AnUnattendedRunEndsSoonAfterItsDeviceFallsSilent)
{
    constexpr int LimitSeconds = 3;
    SimDevice device({"--delay", "5"});
    Workspace workspace;
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), Test_Bytes(16384, 42));
    const QString trace = workspace.Root.filePath("trace.txt");
    const QString record = workspace.Root.filePath("record.json");
    Updater run(workspace.Parameters(device.Port(), "FW FR NO NO"), true,
                {{"SERUPDATE_TRACE", trace}, {"SERUPDATE_RESULT", record},
                 {"SERUPDATE_SILENCE_LIMIT", QString::number(LimitSeconds)}},
                true);
    ASSERT_TRUE(Wait_For_Trace(run, trace, " ack "));
    device.Ok("silent on");
    const auto silentFrom = Clock::now();
    ASSERT_TRUE(run.Finish(60000));
    const double seconds = std::chrono::duration<double>(Clock::now() - silentFrom).count();
    EXPECT_GE(seconds, LimitSeconds - 0.5);
    EXPECT_LE(seconds, LimitSeconds + 2.0) << "the run outlived its silence bound";
    EXPECT_EQ(run.ExitCode(), 1);
    EXPECT_EQ(run.Lines(), Lines("OK", "Error", "Not Used"));
    EXPECT_TRUE(run.Errors().contains("The device stopped answering")) << run.Errors().toStdString();
    EXPECT_EQ(Record(record)["verdict"], QStringLiteral("FAILED"));
}

}  // namespace
