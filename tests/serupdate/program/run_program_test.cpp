// How a run of the real serupdate holds up when it is stopped during its start, when its device
// falls silent with nobody in front of the window, and when its files are replaced during it.

#include "sim_device.h"
#include "updater_process.h"
#include "updater_test_support.h"

#include <QCryptographicHash>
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

QString Sha256_Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QJsonObject Record(const QString& path)
{
    return QJsonDocument::fromJson(Read_Test_File(path)).object();
}

// A stop anywhere in the start (the port opened, the identifier come, the identity judged, the
// pause after it) leaves the device as it was: no block of the firmware is ever sent.
TEST(RunProgram, AStopDuringTheStartWritesNothing)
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
TEST(RunProgram, AnUnattendedRunEndsSoonAfterItsDeviceFallsSilent)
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

// A device that never answers at all (for an RP-M the identifier may be missing): the write finds
// no answer either, and the cause says the device does not answer, not that it stopped.
TEST(RunProgram, ADeviceThatNeverAnswersIsSaidToGiveNoAnswer)
{
    SimDevice device({"--silent"});
    Workspace workspace;
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), Test_Bytes(1000, 47));
    Updater run(workspace.Parameters(device.Port(), "FW FR NO NO"), true, {{"SERUPDATE_SILENCE_LIMIT", "2"}}, true);
    ASSERT_TRUE(run.Finish(60000));
    EXPECT_EQ(run.ExitCode(), 1);
    EXPECT_EQ(run.Lines(), Lines("OK", "Error", "Not Used"));
    EXPECT_TRUE(run.Errors().contains("serupdate: The device does not answer."));
}

// The firmware and the image are replaced while the firmware is written: the run goes on with the
// bytes it read when each phase began, the device holds those, and the record names them.
TEST(RunProgram, FilesReplacedDuringTheRunChangeNothingOfIt)
{
    SimDevice device({"--delay", "2"});
    Workspace workspace;
    const QByteArray firmware = Test_Bytes(8192, 43), image = Test_Bytes(300, 44);
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), firmware);
    Write_Test_File(workspace.Project(), image);
    const QString trace = workspace.Root.filePath("trace.txt");
    const QString record = workspace.Root.filePath("record.json");
    Updater run(workspace.Parameters(device.Port(), "FW FR PW PR"), true,
                {{"SERUPDATE_TRACE", trace}, {"SERUPDATE_RESULT", record}});
    ASSERT_TRUE(Wait_For_Trace(run, trace, " ack "));
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), Test_Bytes(8192, 45));
    ASSERT_TRUE(Wait_For_Trace(run, trace, "PROJECT : Write in Progress"));
    Write_Test_File(workspace.Project(), Test_Bytes(300, 46));
    ASSERT_TRUE(run.Finish());
    EXPECT_EQ(run.Lines(), Lines("OK", "OK", "OK"));
    EXPECT_EQ(To_Bytes(device.Read("program", Program_Area, 8192)), firmware);
    const QJsonObject written = Record(record);
    EXPECT_EQ(written["firmware_sha256"], Sha256_Hex(firmware));
    EXPECT_EQ(written["verdict"], QStringLiteral("OK"));
    EXPECT_EQ(To_Bytes(device.Read("program", Project_Area, 300)), image)
        << "the image as its phase read it";
    EXPECT_EQ(written["image_sha256"], Sha256_Hex(image));
}

}  // namespace
