// The real serupdate program, started unattended with its eight parameters against the simulated
// device: what reaches the device memory and what the status lines say.

#include "sim_device.h"
#include "updater_test_support.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

const std::vector<std::string> Quick = {"--no-pace", "--delay", "0"};

std::vector<std::string> Device_Options(std::vector<std::string> extra)
{
    std::vector<std::string> options = Quick;
    options.insert(options.end(), extra.begin(), extra.end());
    return options;
}

// One run of serupdate with SERUPDATE_EXIT_WHEN_DONE=1: it ends when its sequence ends and
// prints its status lines.
class Updater {
public:
    explicit Updater(const QStringList& parameters, bool unattended = true)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        if (unattended)
            environment.insert("SERUPDATE_EXIT_WHEN_DONE", "1");
        else
            environment.remove("SERUPDATE_EXIT_WHEN_DONE");
        Process.setProcessEnvironment(environment);
        Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Process.start(qEnvironmentVariable("BIN_DIR") + "/serupdate", parameters);
    }

    ~Updater()
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(10000);
        }
    }

    // Waits (generously) for the program to end; false when it is still running.
    bool Finish(int milliseconds = 120000) { return Process.waitForFinished(milliseconds); }

    int ExitCode() const { return Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1; }

    QStringList Lines()
    {
        Output += Process.readAllStandardOutput();
        return QString::fromUtf8(Output).split('\n', Qt::SkipEmptyParts);
    }

    QProcess Process;

private:
    QByteArray Output;
};

// A workspace with a firmware folder and a configuration image, as the configurator passes them.
struct Workspace {
    QTemporaryDir Root;
    QString Master() const { return Root.filePath("MASTER"); }
    QString FirmwareFolder() const { return Master() + "/"; }
    QString Firmware(const QString& name) const { return Master() + "/" + name; }
    QString Project() const { return Root.filePath("PROJECTS/demo/bin/bank_A.bin"); }
    QString ProjectFolder() const { return Root.filePath("PROJECTS/demo/bin"); }

    QStringList Parameters(const std::string& port, const QString& operations, const QString& type = "0") const
    {
        QStringList parameters{QString::fromStdString(port)};
        parameters += operations.split(' ');
        parameters << FirmwareFolder() << Project() << type;
        return parameters;
    }
};

QStringList Lines(const char* init, const char* firmware, const char* project)
{
    return {QString("INIT : ") + init, QString("FIRMWARE : ") + firmware, QString("PROJECT : ") + project};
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
    EXPECT_EQ(firmwareMissing.Lines(), Lines("OK", "File Firmware not found", "Waiting..."));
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

    Updater firmware(firmwareRun.Parameters(firmwareDevice.Port(), "FW FR PW PR"));
    Updater project(projectRun.Parameters(projectDevice.Port(), "NO NO PW PR"));

    ASSERT_TRUE(firmware.Finish());
    EXPECT_EQ(firmware.Lines(), Lines("OK", "Error After Read", "Waiting..."));
    EXPECT_EQ(firmware.ExitCode(), 1);
    EXPECT_EQ(To_Bytes(firmwareDevice.Read("program", Project_Area, 300)), QByteArray(300, '\xFF'))
        << "nothing of the project reached the device";
    EXPECT_TRUE(Read_Back_Files(firmwareRun.Master()).isEmpty());

    ASSERT_TRUE(project.Finish());
    EXPECT_EQ(project.Lines(), Lines("OK", "Not Used", "Error After Read"));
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
    EXPECT_EQ(rpm.Lines(), Lines("Device Not Found", "Waiting...", "Waiting..."));
    EXPECT_EQ(rpm.ExitCode(), 1);
    ASSERT_TRUE(xl.Finish());
    EXPECT_EQ(xl.Lines(), Lines("PROTECTION", "PROTECTION", "PROTECTION"));
    EXPECT_EQ(xl.ExitCode(), 1);
    ASSERT_TRUE(readOnly.Finish());
    EXPECT_EQ(readOnly.Lines(), Lines("Device Not Found", "Not Used", "Waiting..."));
    EXPECT_EQ(readOnly.ExitCode(), 1);
}

TEST(UpdaterProgram, NothingToDoEndsAfterTheErrorMessage)
{
    Workspace workspace;
    Updater updater(workspace.Parameters("/dev/null", "NO FR NO PR"));
    ASSERT_TRUE(updater.Finish(30000));
    EXPECT_EQ(updater.Lines(), QStringList{"Error!!! No update must do into device."});
    EXPECT_EQ(updater.ExitCode(), 2);
}

TEST(UpdaterProgram, WithoutParametersTheServicePanelWaits)
{
    Updater updater({});
    ASSERT_TRUE(updater.Process.waitForStarted(30000));
    EXPECT_FALSE(updater.Finish(2500)) << "no sequence runs, so nothing ends the program";
    EXPECT_TRUE(updater.Lines().isEmpty());
}

}  // namespace
