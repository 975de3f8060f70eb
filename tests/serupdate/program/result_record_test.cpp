// The result record of the real serupdate (SERUPDATE_RESULT): what it says of a run that held,
// failed or was stopped, of files refused, and on standard output after the status lines.

#include "device_options.h"
#include "sim_device.h"
#include "updater_process.h"
#include "updater_test_support.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

QJsonObject Read_Record(const QString& path)
{
    // A run that appended its record to an earlier one would leave two newlines and fail here,
    // which matters where several runs share one path. The check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value.
    const QByteArray bytes = Read_Test_File(path);
    EXPECT_TRUE(bytes.endsWith('\n') && bytes.count('\n') == 1) << "one record on one line: " << bytes.toStdString();
    return QJsonDocument::fromJson(bytes).object();
}

QString Sha256(const QByteArray& bytes)
{
    // toHex() gives lower-case digits, 64 of them for SHA-256, and the comparison with the
    // record's text is exact.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// SERUPDATE_RESULT: one record of what the run did, for a run that held, one that failed, one
// closed in the middle, and a record that cannot be written (which changes nothing else).
TEST(UpdaterProgram, ResultRecordSaysWhatTheRunDid)
{
    // The runs below share this workspace, and the first three also the record's path, so each has
    // to replace the record of the one before.
    Workspace workspace;
    const QByteArray firmware = Test_Bytes(1000, 51);
    const QByteArray project = Test_Bytes(300, 52);
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), firmware);
    Write_Test_File(workspace.Project(), project);
    const QString recordPath = workspace.Root.filePath("result.json");
    {
        SimDevice device(Quick);
        // One second is taken off because a time written in whole seconds loses its fraction: a
        // run begun at 12:00:00.4 and recorded at 12:00:00.7 would say 12:00:00, which is before
        // its own start.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        Updater updater(workspace.Parameters(device.Port(), "FW FR PW PR"), true, {{"SERUPDATE_RESULT", recordPath}});
        ASSERT_TRUE(updater.Finish());
        EXPECT_EQ(updater.ExitCode(), 0);
        const QJsonObject record = Read_Record(recordPath);
        EXPECT_EQ(record["verdict"].toString(), "OK");
        EXPECT_EQ(record["port"].toString(), QString::fromStdString(device.Port()));
        EXPECT_EQ(record["adapter_serial"].toString(), "") << "a pseudo-terminal has no adapter";
        EXPECT_EQ(record["operations"].toString(), "FW FR PW PR");
        EXPECT_EQ(record["hardware_type"].toInt(), 0);
        // A missing key reads as the default -2, which is neither device 0 nor the -1 of a run
        // without a device. With the usual default of 0 a missing key would pass.
        EXPECT_EQ(record["device_id"].toInt(-2), 0);
        EXPECT_EQ(record["firmware_file"].toString(), "fw_rpm.sim");
        EXPECT_EQ(record["firmware_sha256"].toString(), Sha256(firmware));
        EXPECT_EQ(record["image_sha256"].toString(), Sha256(project));
        EXPECT_EQ(record["status"].toArray().toVariantList(),
                  QVariantList({"INIT : OK", "FIRMWARE : OK", "PROJECT : OK"}));
        // A text that is no ISO date gives an invalid time, and the range check below then prints
        // what the record held.
        const QDateTime time = QDateTime::fromString(record["time"].toString(), Qt::ISODate);
        EXPECT_TRUE(time >= before && time <= QDateTime::currentDateTime()) << record["time"].toString().toStdString();
        EXPECT_GT(record["duration_ms"].toInteger(), 0);
    }
    {
        // No device: its port cannot be opened.
        const std::string port = workspace.Root.filePath("no-such-port").toStdString();
        Updater updater(workspace.Parameters(port, "NO NO PW NO"), true, {{"SERUPDATE_RESULT", recordPath}});
        ASSERT_TRUE(updater.Finish());
        EXPECT_EQ(updater.ExitCode(), 1);
        const QJsonObject record = Read_Record(recordPath);
        EXPECT_EQ(record["verdict"].toString(), "FAILED");
        EXPECT_EQ(record["device_id"].toInt(-2), -1);
        // No firmware operation was asked for, so the record names no file even though one lies in
        // the workspace.
        EXPECT_EQ(record["firmware_file"].toString(), "");
        EXPECT_EQ(record["status"].toArray().at(0).toString(), "INIT : Device Not Found");
        // "Not Run" marks a phase that was asked for but never reached; a phase that was not asked
        // for says "Not Used".
        EXPECT_EQ(record["status"].toArray().at(2).toString(), "PROJECT : Not Run");
    }
    {
        SimDevice device({"--delay", "20"});  // a read-back that takes over a second
        Updater updater(workspace.Parameters(device.Port(), "FW FR NO NO"), false, {{"SERUPDATE_RESULT", recordPath}});
        ASSERT_TRUE(updater.Process.waitForStarted(30000));
        // The first read-back file shows that the write is over and the read-back has begun; the
        // signal is meant to fall there. The loop also ends at the deadline or with the program.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (Read_Back_Files(workspace.Master()).isEmpty() && std::chrono::steady_clock::now() < deadline
               && updater.Process.state() == QProcess::Running)
            updater.Process.waitForFinished(10);
        ::kill(static_cast<pid_t>(updater.Process.processId()), SIGTERM);
        ASSERT_TRUE(updater.Finish(30000));
        const QJsonObject record = Read_Record(recordPath);
        // This also shows that the signal came in time: a run that had already ended by itself
        // would have left another verdict.
        EXPECT_EQ(record["verdict"].toString(), "INTERRUPTED");
        EXPECT_EQ(record["status"].toArray().toVariantList(),
                  QVariantList({"INIT : OK", "FIRMWARE : Interrupted", "PROJECT : Not Used"}))
            << "a line cut short says so, never that it is still in progress";
    }
    {
        SimDevice device(Quick);
        // The folder is never made, so the record cannot be created at this path.
        Updater updater(workspace.Parameters(device.Port(), "NO NO PW NO"), true,
                        {{"SERUPDATE_RESULT", workspace.Root.filePath("no-such-folder/result.json")}});
        ASSERT_TRUE(updater.Finish());
        EXPECT_EQ(updater.Lines(), Lines("OK", "Not Used", "OK")) << "a record that cannot be written changes the run in nothing";
        // The status tells the outcomes apart: 0 for a run that held, 1 for one that failed, 3 for
        // one that held but lost its record.
        EXPECT_EQ(updater.ExitCode(), 3) << "but the exit status says it is lost";
    }
}

// An empty firmware or image, or one longer than its area, is refused before anything is written,
// with its own line; the record names no SHA-256 of it, and the run does not read it to find one.
TEST(UpdaterProgram, RefusedFilesAreNamedAndNeverHashed)
{
    // The two numbers are the sizes of firmware and image, with -1 where no firmware operation is
    // asked for. 2 GB is shifted as qint64 because 2 << 30 is 2147483648, one more than an int
    // holds. The last image has 0x4000 + 1 = 16385 bytes, a single byte past its area.
    const struct {
        File_Sizes files;
        QStringList lines;
    } cases[] = {
        {{"empty firmware", "FW FR PW PR", 0, 300}, Lines("OK", "File Firmware empty", "Not Run")},
        {{"2 GB firmware", "FW FR NO NO", qint64(2) << 30, 300}, Lines("OK", "File Firmware too large", "Not Used")},
        {{"empty image", "NO NO PW PR", -1, 0}, Lines("OK", "Not Used", "File Project empty")},
        {{"image past its area", "NO NO PW NO", -1, 0x4000 + 1}, Lines("OK", "Not Used", "File Project too large")},
    };
    // Entry i of each vector belongs to case i. The runs are declared last and so destroyed first,
    // before the workspaces and devices they use.
    std::vector<std::unique_ptr<SimDevice>> devices;
    std::vector<std::unique_ptr<Workspace>> workspaces;
    std::vector<std::unique_ptr<Updater>> runs;
    for (const auto& c : cases) {  // independent runs: all at once
        devices.push_back(std::make_unique<SimDevice>(Quick));
        workspaces.push_back(std::make_unique<Workspace>());
        const Workspace& workspace = *workspaces.back();
        Write_Sized_Files(workspace.Firmware("fw_rpm.sim"), workspace.Project(), c.files);
        // The type of the settings is spelled out because make_unique cannot deduce it from a bare
        // braced list.
        runs.push_back(std::make_unique<Updater>(workspace.Parameters(devices.back()->Port(), c.files.operations), true,
                                                 Updater::Settings{{"SERUPDATE_RESULT", workspace.Root.filePath("r.json")}}));
    }
    // All programs are running by now, so waiting for them in turn takes about as long as the
    // slowest one.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].files.name);
        ASSERT_TRUE(runs[i]->Finish());
        EXPECT_EQ(runs[i]->Lines(), cases[i].lines);
        EXPECT_EQ(runs[i]->ExitCode(), 1);
        // The simulator's own counts show that the refusal came before the device's memory was
        // touched, whatever the program says of itself.
        EXPECT_EQ(devices[i]->Counted().Writes, 0);
        EXPECT_EQ(devices[i]->Counted().Erases, 0);
        const QJsonObject record = Read_Record(workspaces[i]->Root.filePath("r.json"));
        EXPECT_EQ(record["verdict"].toString(), "FAILED");
        EXPECT_EQ(record["status"].toArray(), QJsonArray::fromStringList(cases[i].lines));
        // Empty in all four cases: the firmware was either refused or not asked for.
        EXPECT_EQ(record["firmware_sha256"].toString(), "");
        EXPECT_EQ(record["image_sha256"].toString(), "") << "the image was refused, or never reached";
    }
}

// SERUPDATE_RESULT=/dev/stdout with the output appended to a log by the shell: the log keeps what it
// had, then the status lines, then the record.
TEST(UpdaterProgram, ResultRecordOnStandardOutputAppendsToTheLog)
{
    SimDevice device(Quick);
    Workspace workspace;
    Write_Test_File(workspace.Project(), Test_Bytes(300, 64));
    const QString log = workspace.Root.filePath("run.log");
    Write_Test_File(log, "earlier run\n");
    // The shell has to open the log itself, so the program is started through a QProcess here and
    // its environment is set by hand.
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("SERUPDATE_EXIT_WHEN_DONE", "1");
    environment.insert("SERUPDATE_RESULT", "/dev/stdout");
    // The path goes in as a variable, so the script needs no quoting of its own for it.
    environment.insert("LOG", log);
    // The environment is inherited from the test's caller, who may have a trace switched on.
    environment.remove("SERUPDATE_TRACE");
    shell.setProcessEnvironment(environment);
    shell.setProcessChannelMode(QProcess::ForwardedChannels);
    // The first argument after the script becomes $0, here the program's path, and the rest become
    // "$@". exec puts the program in the shell's place, so the wait and the exit code below are
    // the program's own.
    shell.start("/bin/sh", QStringList{"-c", "exec \"$0\" \"$@\" >> \"$LOG\"", qEnvironmentVariable("BIN_DIR") + "/serupdate"}
                               + workspace.Parameters(device.Port(), "NO NO PW NO"));
    ASSERT_TRUE(shell.waitForFinished(120000));
    EXPECT_EQ(shell.exitCode(), 0);
    const QList<QByteArray> lines = Read_Test_File(log).split('\n');
    // Six pieces: the earlier line, three status lines, the record, and the empty piece after the
    // last newline.
    ASSERT_EQ(lines.size(), 6) << Read_Test_File(log).toStdString();
    // On Linux, opening /dev/stdout opens the log file anew, so a record written with truncation
    // or from offset 0 would destroy these first lines.
    EXPECT_EQ(lines[0], "earlier run");
    EXPECT_EQ(lines[1], "INIT : OK");
    EXPECT_EQ(QJsonDocument::fromJson(lines[4]).object()["verdict"].toString(), "OK");
    EXPECT_EQ(lines[5], "");
}

}  // namespace
