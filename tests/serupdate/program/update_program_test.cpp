// The real serupdate program, started with its eight parameters against the simulated device:
// what reaches the device memory and what the status lines say, beside another run's read-back
// files and when a termination signal ends it.

#include "device_options.h"
#include "sim_device.h"
#include "updater_process.h"
#include "updater_test_support.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

// Whether another holder of the device finds it in the terminal's exclusive mode.
bool Left_Exclusive(const std::string& port)
{
    const int handle = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int exclusive = -1;
    if (handle >= 0) {
        ::ioctl(handle, TIOCGEXCL, &exclusive);
        ::close(handle);
    }
    return exclusive != 0;
}

TEST(UpdaterProgram, WritesFirmwareAndProjectWithBothReadBacks)
{
    SimDevice device(Quick);
    Workspace workspace;
    const QByteArray firmware = Test_Bytes(1000, 1);  // 8 blocks, the last one padded
    const QByteArray project = Test_Bytes(300, 2);
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), firmware);
    Write_Test_File(workspace.Project(), project);

    Updater updater(workspace.Parameters(device.Port(), "FW FR PW PR"));
    ASSERT_TRUE(updater.Finish());
    EXPECT_EQ(updater.Lines(), Lines("OK", "OK", "OK"));
    EXPECT_EQ(updater.ExitCode(), 0);

    EXPECT_EQ(To_Bytes(device.Read("program", Program_Area, 1024)), firmware + QByteArray(24, '\0'));
    EXPECT_EQ(To_Bytes(device.Read("program", Project_Area, 384)), project + QByteArray(84, '\0'));
    EXPECT_TRUE(Read_Back_Files(workspace.Master()).isEmpty());
    EXPECT_TRUE(Read_Back_Files(workspace.ProjectFolder()).isEmpty());
    EXPECT_EQ(Read_Test_File(workspace.Project()), project) << "the written file stays as it was";
    EXPECT_FALSE(Left_Exclusive(device.Port())) << "the port is given back when the program ends";
}

TEST(UpdaterProgram, ReadOnlyModeReadsTheConfigurationArea)
{
    SimDevice device(Quick);
    const QByteArray area = Test_Bytes(384, 3);
    device.Write("program", Project_Area, To_Vector(area));
    Workspace workspace;
    QDir().mkpath(workspace.ProjectFolder());

    // The toolkit's own options are no parameters, wherever they stand.
    Updater updater(QStringList{"-platform", "offscreen"} + workspace.Parameters(device.Port(), "NO NO NO PR"));
    ASSERT_TRUE(updater.Finish());
    EXPECT_EQ(updater.Lines(), Lines("OK", "Not Used", "OK"));
    EXPECT_EQ(updater.ExitCode(), 0);
    const QByteArray image = Read_Test_File(workspace.Project());
    ASSERT_EQ(image.size(), 384);
    EXPECT_EQ(image, area) << "three whole blocks, the first 300 bytes being the configuration";
    EXPECT_EQ(device.Counted().Writes, 0);
}

struct FirmwareChoice {
    int32_t id;
    const char* file;
};

TEST(UpdaterProgram, XLFirmwareFollowsTheDeviceIdentifier)
{
    const std::vector<FirmwareChoice> choices = {{37, "fw_rpmxl.sim"}, {88, "fw_rpmxl_b.sim"}, {0, "fw_rpmxl_b.sim"}};
    std::vector<std::unique_ptr<SimDevice>> devices;
    std::vector<std::unique_ptr<Workspace>> workspaces;
    std::vector<std::unique_ptr<Updater>> runs;
    for (const FirmwareChoice& choice : choices) {  // the runs are independent: start them together
        devices.push_back(std::make_unique<SimDevice>(Device_Options({"--id", std::to_string(choice.id)})));
        workspaces.push_back(std::make_unique<Workspace>());
        for (int seed : {0, 1, 2})
            Write_Test_File(workspaces.back()->Firmware(QStringList{"fw_rpm.sim", "fw_rpmxl.sim", "fw_rpmxl_b.sim"}[seed]),
                            Test_Bytes(200, 10 + seed));
        runs.push_back(std::make_unique<Updater>(workspaces.back()->Parameters(devices.back()->Port(), "FW NO NO NO", "1")));
    }
    for (size_t i = 0; i < choices.size(); ++i) {
        SCOPED_TRACE(choices[i].id);
        ASSERT_TRUE(runs[i]->Finish());
        EXPECT_EQ(runs[i]->Lines(), Lines("OK", "OK", "Not Used"));
        const QByteArray expected = Read_Test_File(workspaces[i]->Firmware(choices[i].file));
        EXPECT_EQ(To_Bytes(devices[i]->Read("program", Program_Area, 200)), expected);
    }
}

TEST(UpdaterProgram, RPMRefusesAnXLBoard)
{
    std::vector<std::unique_ptr<SimDevice>> devices;
    std::vector<std::unique_ptr<Workspace>> workspaces;
    std::vector<std::unique_ptr<Updater>> runs;
    for (int32_t id : {37, 88}) {
        devices.push_back(std::make_unique<SimDevice>(Device_Options({"--id", std::to_string(id)})));
        workspaces.push_back(std::make_unique<Workspace>());
        Write_Test_File(workspaces.back()->Firmware("fw_rpm.sim"), Test_Bytes(200, 4));
        Write_Test_File(workspaces.back()->Project(), Test_Bytes(300, 5));
        runs.push_back(std::make_unique<Updater>(workspaces.back()->Parameters(devices.back()->Port(), "FW FR PW PR", "0")));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        ASSERT_TRUE(runs[i]->Finish());
        EXPECT_EQ(runs[i]->Lines(), Lines("PROTECTION", "PROTECTION", "PROTECTION"));
        EXPECT_NE(runs[i]->ExitCode(), 0);
        EXPECT_EQ(devices[i]->Counted().Writes, 0);
    }
}

TEST(UpdaterProgram, MissingFiles)
{
    SimDevice firmwareDevice(Quick), projectDevice(Quick);
    Workspace noFirmware, noProject;
    Write_Test_File(noFirmware.Project(), Test_Bytes(300, 6));
    Write_Test_File(noProject.Firmware("fw_rpm.sim"), Test_Bytes(300, 7));

    Updater firmwareMissing(noFirmware.Parameters(firmwareDevice.Port(), "FW FR PW PR"));
    Updater projectMissing(noProject.Parameters(projectDevice.Port(), "NO NO PW PR"));

    ASSERT_TRUE(firmwareMissing.Finish());
    EXPECT_EQ(firmwareMissing.Lines(), Lines("OK", "File Firmware not found", "Not Run"));
    EXPECT_EQ(firmwareMissing.ExitCode(), 1);
    EXPECT_EQ(firmwareDevice.Counted().Writes, 0) << "the project phase is skipped";

    ASSERT_TRUE(projectMissing.Finish());
    EXPECT_EQ(projectMissing.Lines(), Lines("OK", "Not Used", "File Project not found"));
    EXPECT_EQ(projectMissing.ExitCode(), 1);
    EXPECT_EQ(projectDevice.Counted().Writes, 0);
}

TEST(UpdaterProgram, CorruptedWriteIsFoundByTheReadBack)
{
    SimDevice firmwareDevice(Device_Options({"--fault", "corrupt-write:1"}));
    SimDevice projectDevice(Device_Options({"--fault", "corrupt-write:1"}));
    Workspace firmwareRun, projectRun;
    Write_Test_File(firmwareRun.Firmware("fw_rpm.sim"), Test_Bytes(500, 8));
    Write_Test_File(firmwareRun.Project(), Test_Bytes(300, 9));
    Write_Test_File(projectRun.Project(), Test_Bytes(300, 10));

    Updater firmware(firmwareRun.Parameters(firmwareDevice.Port(), "FW FR PW PR"), true, {}, true);
    Updater project(projectRun.Parameters(projectDevice.Port(), "NO NO PW PR"), true, {}, true);

    ASSERT_TRUE(firmware.Finish());
    EXPECT_EQ(firmware.Lines(), Lines("OK", "Error After Read", "Not Run"));
    EXPECT_EQ(firmware.ExitCode(), 1);
    // The first block was stored wrongly: the cause names an address within it.
    EXPECT_TRUE(firmware.Errors().contains(QRegularExpression("does not hold what was written \\(from address 0x0040[0-7][0-9A-F] on\\)")))
        << firmware.Errors().toStdString();
    EXPECT_EQ(To_Bytes(firmwareDevice.Read("program", Project_Area, 300)), QByteArray(300, '\xFF'))
        << "nothing of the project reached the device";
    EXPECT_TRUE(Read_Back_Files(firmwareRun.Master()).isEmpty());

    ASSERT_TRUE(project.Finish());
    EXPECT_EQ(project.Lines(), Lines("OK", "Not Used", "Error After Read"));
    EXPECT_TRUE(project.Errors().contains(QRegularExpression("from address 0x0240[0-7][0-9A-F] on")))
        << project.Errors().toStdString();
    EXPECT_EQ(project.ExitCode(), 1);
    EXPECT_TRUE(Read_Back_Files(projectRun.ProjectFolder()).isEmpty());
}

TEST(UpdaterProgram, PortThatCannotBeOpened)
{
    Workspace workspace;
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), Test_Bytes(200, 11));
    Write_Test_File(workspace.Project(), Test_Bytes(300, 12));
    const std::string missing = workspace.Root.filePath("no-such-port").toStdString();

    Updater rpm(workspace.Parameters(missing, "FW FR PW PR", "0"));
    Updater xl(workspace.Parameters(missing, "FW FR PW PR", "1"));
    Updater readOnly(workspace.Parameters(missing, "NO NO NO PR", "0"));

    ASSERT_TRUE(rpm.Finish());
    EXPECT_EQ(rpm.Lines(), Lines("Device Not Found", "Not Run", "Not Run"));
    EXPECT_EQ(rpm.ExitCode(), 1);
    ASSERT_TRUE(xl.Finish());
    EXPECT_EQ(xl.Lines(), Lines("PROTECTION", "PROTECTION", "PROTECTION"));
    EXPECT_EQ(xl.ExitCode(), 1);
    ASSERT_TRUE(readOnly.Finish());
    EXPECT_EQ(readOnly.Lines(), Lines("Device Not Found", "Not Used", "Not Run"));
    EXPECT_EQ(readOnly.ExitCode(), 1);
}

// A second run on a port that a first one holds, here under another name of the same device, says
// on its standard error that the port is in use and by whom, and its record says why it failed.
TEST(UpdaterProgram, APortInUseIsSaidWithItsHolder)
{
    SimDevice device;
    Workspace workspace;
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), Test_Bytes(65536, 13));  // held for seconds
    Updater first(workspace.Parameters(device.Port(), "FW NO NO NO"), true, {{"SERUPDATE_PROGRESS", "/dev/stdout"}});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!first.Text().contains("\"action\":\"write\"") && std::chrono::steady_clock::now() < deadline
           && first.Process.state() != QProcess::NotRunning)
        first.Process.waitForReadyRead(20);
    ASSERT_TRUE(first.Text().contains("\"action\":\"write\"")) << "the first run holds the port";
    const QString other = workspace.Root.filePath("same-port");
    ASSERT_TRUE(QFile::link(QString::fromStdString(device.Port()), other));
    const QString record = workspace.Root.filePath("second.json");
    Updater second(workspace.Parameters(other.toStdString(), "FW NO NO NO"), true, {{"SERUPDATE_RESULT", record}}, true);
    ASSERT_TRUE(second.Finish());
    EXPECT_EQ(second.ExitCode(), 1);
    const QString errors = second.Errors();
    EXPECT_TRUE(errors.contains(
        "serupdate: " + other + ": port in use by serupdate (pid " + QString::number(first.Process.processId()) + ")"));
    EXPECT_TRUE(errors.contains("serupdate: The port is in use by another program."))
        << "the run's cause says it too, not that the port cannot be opened";
    const QJsonObject result = QJsonDocument::fromJson(Read_Test_File(record)).object();
    EXPECT_EQ(result["verdict"].toString(), "FAILED");
    EXPECT_EQ(result["reason"].toString(), "port busy");
}

// Another run with the same folders holds the read-back names this run may pick (every one of the
// next 25 s): this run makes its own files beside them, and leaves the others' as they were.
TEST(UpdaterProgram, ReadBackFilesOfAnotherRunAreNeverTouched)
{
    SimDevice device(Quick);
    Workspace workspace;
    const QByteArray firmware = Test_Bytes(2000, 61);
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), firmware);
    Write_Test_File(workspace.Project(), Test_Bytes(300, 62));
    const QByteArray others = "another run's read-back";
    QSet<QString> taken;
    const QDateTime now = QDateTime::currentDateTime();
    for (int ms = 0; ms < 25000; ++ms) {
        const QDateTime t = now.addMSecs(ms);
        const QString numbers = QString::number(t.date().year()) + QString::number(t.date().month())
                                + QString::number(t.date().day()) + QString::number(t.time().hour())
                                + QString::number(t.time().minute()) + QString::number(t.time().second())
                                + QString::number(t.time().msec());
        taken << workspace.Master() + "/USB" + numbers + ".b79" << workspace.Project() + "ParGen_" + numbers + ".b79";
    }
    for (const QString& path : taken)
        Write_Test_File(path, others);

    Updater updater(workspace.Parameters(device.Port(), "FW FR PW PR"));
    ASSERT_TRUE(updater.Finish());
    EXPECT_EQ(updater.Lines(), Lines("OK", "OK", "OK"));
    EXPECT_EQ(To_Bytes(device.Read("program", Program_Area, 2000)), firmware);
    int kept = 0;
    for (const QString& path : taken)
        kept += Read_Test_File(path) == others;
    EXPECT_EQ(kept, taken.size()) << "no file of the other run is emptied, filled or deleted";
    EXPECT_EQ(Read_Back_Files(workspace.Master()).size() + Read_Back_Files(workspace.ProjectFolder()).size(),
              taken.size())
        << "and this run's own are gone";
}

struct SignalCase {
    int signal;
    bool unattended;
};

// SIGTERM and SIGINT end serupdate as closing its window does: the running read-back is aborted,
// its partial file deleted, and the port given back.
TEST(UpdaterProgram, TerminationSignalsEndTheProgramAsClosingItsWindowDoes)
{
    for (const SignalCase& c : {SignalCase{SIGTERM, true}, SignalCase{SIGINT, false}, SignalCase{SIGHUP, true}}) {
        SCOPED_TRACE(c.signal);
        SimDevice device({"--delay", "20"});  // a read-back of 32 blocks that takes over a second
        Workspace workspace;
        Write_Test_File(workspace.Firmware("fw_rpm.sim"), Test_Bytes(4000, 31));
        Updater run(workspace.Parameters(device.Port(), "FW FR NO NO"), c.unattended);
        ASSERT_TRUE(run.Process.waitForStarted(30000));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (Read_Back_Files(workspace.Master()).isEmpty() && std::chrono::steady_clock::now() < deadline
               && run.Process.state() == QProcess::Running)
            run.Process.waitForFinished(10);
        ASSERT_FALSE(Read_Back_Files(workspace.Master()).isEmpty()) << "the read-back has begun";
        ASSERT_EQ(run.Process.state(), QProcess::Running) << "a signal to pid 0 would reach the whole group";
        ::kill(static_cast<pid_t>(run.Process.processId()), c.signal);
        ASSERT_TRUE(run.Finish(30000));
        EXPECT_EQ(run.Process.exitStatus(), QProcess::NormalExit);
        if (c.unattended) {
            EXPECT_EQ(run.Lines(), Lines("OK", "Interrupted", "Not Used"));
            EXPECT_EQ(run.ExitCode(), 1);
        } else {
            EXPECT_EQ(run.ExitCode(), 0);
        }
        EXPECT_TRUE(Read_Back_Files(workspace.Master()).isEmpty());
        EXPECT_FALSE(Left_Exclusive(device.Port()));
        const int requests = device.Counted().Requests;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(device.Counted().Requests, requests) << "nothing more is asked of the device";
    }
}

}  // namespace
