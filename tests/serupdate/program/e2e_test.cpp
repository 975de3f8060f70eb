// The real serupdate program, started unattended with its eight parameters against the simulated
// device: what reaches the device memory and what the status lines say.

#include "sim_device.h"
#include "updater_process.h"
#include "updater_test_support.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const std::vector<std::string> Quick = {"--no-pace", "--delay", "0"};

std::vector<std::string> Device_Options(std::vector<std::string> extra)
{
    std::vector<std::string> options = Quick;
    options.insert(options.end(), extra.begin(), extra.end());
    return options;
}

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

// A fault on the line, and the status lines the run must end with. Whatever the fault, a run
// either reports "OK" with the device holding exactly its files, or reports something other than
// "OK"; never "OK" with wrong data.
struct FaultCase {
    const char* name;
    std::vector<std::string> device;  // options of the simulated device
    const char* operations;
    const char* type;
    QStringList expected;
};

// Answers are counted from the updater's first reads, which find its step with the device (three
// of the identification block and the 57-byte read: answers 0 to 3); the identifier read is answer 4. The fault's last field skips answers.
// The device takes 10 ms before each answer, so that an answer queued behind a late one comes
// apart from it, after the next request's purge.
std::vector<std::string> Paced(const std::string& fault, const char* id = "0")
{
    return {"--delay", "10", "--id", id, "--fault", fault};
}
std::vector<std::string> Quick_With(const std::string& fault, const char* id)
{
    return Device_Options({"--id", id, "--fault", fault});
}

const FaultCase Fault_Cases[] = {
    {"late identifier, read-only", Paced("late:1:600:4"), "NO NO NO PR", "0", Lines("OK", "Not Used", "OK")},
    {"late block 0, read-only", Paced("late:1:600:5"), "NO NO NO PR", "0", Lines("OK", "Not Used", "OK")},
    {"late block 1, read-only", Paced("late:1:600:6"), "NO NO NO PR", "0", Lines("OK", "Not Used", "OK")},
    {"late block 2, read-only", Paced("late:1:600:7"), "NO NO NO PR", "0", Lines("OK", "Not Used", "OK")},
    {"very late block 1, read-only", Paced("late:1:1700:6"), "NO NO NO PR", "0", Lines("OK", "Not Used", "OK")},
    {"late block 0, read-back", Paced("late:1:600:8"), "NO NO PW PR", "0", Lines("OK", "Not Used", "OK")},
    {"late block 2, read-back", Paced("late:1:600:10"), "NO NO PW PR", "0", Lines("OK", "Not Used", "OK")},
    {"late acknowledgement", Paced("late:1:11500:6"), "NO NO PW PR", "0", Lines("OK", "Not Used", "OK")},
    // Later than a reply's wait: the device shows it is answering, and the identifier is asked again.
    {"late identifier, RP-M-XL", Paced("late:1:600:4", "37"), "FW NO NO NO", "1", Lines("OK", "OK", "Not Used")},
    {"late identifier, RP-M on an XL board", Paced("late:1:600:4", "37"), "FW FR PW PR", "0",
     Lines("PROTECTION", "PROTECTION", "PROTECTION")},
    {"corrupted identifier once, RP-M-XL", Quick_With("corrupt:1:0:4", "37"), "FW FR NO NO", "1",
     Lines("OK", "OK", "Not Used")},
    {"corrupted identifier once, RP-M on an XL board", Quick_With("corrupt:1:0:4", "37"), "FW FR PW PR", "0",
     Lines("PROTECTION", "PROTECTION", "PROTECTION")},
    // Spoilt for longer than the identifier read goes on asking.
    {"corrupted identifier always, RP-M-XL", Quick_With("corrupt:100000:0:4", "37"), "FW FR NO NO", "1",
     Lines("PROTECTION", "PROTECTION", "PROTECTION")},
    {"corrupted identifier always, RP-M", Quick_With("corrupt:100000:0:4", "0"), "FW FR PW PR", "0",
     Lines("PROTECTION", "PROTECTION", "PROTECTION")},
};

TEST(UpdaterProgram, FaultsOnTheLineNeverEndInOKWithWrongData)
{
    const QByteArray area = Test_Bytes(384, 20);
    std::vector<std::unique_ptr<SimDevice>> devices;
    std::vector<std::unique_ptr<Workspace>> workspaces;
    std::vector<std::unique_ptr<Updater>> runs;
    for (const FaultCase& c : Fault_Cases) {  // independent runs: all at once
        devices.push_back(std::make_unique<SimDevice>(c.device));
        devices.back()->Write("program", Project_Area, To_Vector(area));
        workspaces.push_back(std::make_unique<Workspace>());
        const Workspace& workspace = *workspaces.back();
        const QStringList firmwareFiles{"fw_rpm.sim", "fw_rpmxl.sim", "fw_rpmxl_b.sim"};
        for (int i = 0; i < firmwareFiles.size(); ++i)
            Write_Test_File(workspace.Firmware(firmwareFiles[i]), Test_Bytes(1000, 21 + i));
        if (QString(c.operations).contains("PW"))
            Write_Test_File(workspace.Project(), Test_Bytes(300, 25));
        else
            QDir().mkpath(workspace.ProjectFolder());
        runs.push_back(std::make_unique<Updater>(workspace.Parameters(devices.back()->Port(), c.operations, c.type)));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const FaultCase& c = Fault_Cases[i];
        SCOPED_TRACE(c.name);
        SimDevice& device = *devices[i];
        const Workspace& workspace = *workspaces[i];
        ASSERT_TRUE(runs[i]->Finish());
        const QStringList lines = runs[i]->Lines();
        EXPECT_EQ(lines, c.expected);
        EXPECT_TRUE(Read_Back_Files(workspace.Master()).isEmpty());
        EXPECT_TRUE(Read_Back_Files(workspace.ProjectFolder()).isEmpty());

        const QStringList operations = QString(c.operations).split(' ');
        if (lines.filter(": OK").size() + lines.filter(": Not Used").size() != 3) {
            EXPECT_NE(runs[i]->ExitCode(), 0);
            continue;
        }
        if (operations == QStringList{"NO", "NO", "NO", "PR"}) {
            EXPECT_EQ(Read_Test_File(workspace.Project()), area);
        }
        if (operations[2] == "PW") {
            EXPECT_EQ(To_Bytes(device.Read("program", Project_Area, 300)), Read_Test_File(workspace.Project()));
        }
        if (operations[0] == "FW") {
            const QString chosen = c.type == QString("1") ? "fw_rpmxl.sim" : "fw_rpm.sim";  // identifier 37
            EXPECT_EQ(To_Bytes(device.Read("program", Program_Area, 1000)), Read_Test_File(workspace.Firmware(chosen)));
        }
    }
}

// A write whose read-back gets late replies, after a block was stored wrongly next to a block alike
// to it: a read-back shifted by one block from a late reply on would compare equal, so it must see
// what the device really holds.
struct ShiftCase {
    const char* name;
    std::vector<std::string> device;
    QByteArray firmware;
};

QByteArray With_Block_Repeated(QByteArray image, int block)
{
    image.replace(block * 128, 128, image.mid((block - 1) * 128, 128));
    return image;
}

TEST(UpdaterProgram, CorruptedWriteIsFoundAlsoWhenReadBackRepliesComeLate)
{
    const ShiftCase cases[] = {
        // Answers: the four reads that find the step, identifier, eight acknowledgements, then the
        // read-back; the last write is spoilt and the last four blocks are alike.
        {"one late reply", {"--delay", "10", "--fault", "corrupt-write:1:0:7", "--fault", "late:1:600:17"},
         Test_Bytes(512, 30) + QByteArray(512, '\0')},
        // The four reads that find the step, identifier, 48 acknowledgements, then three late replies
        // in turn from block 7 of the read-back on, each 1.5 s after the one before; block 8, like
        // block 7, is spoilt.
        {"three late replies in turn", {"--fault", "corrupt-write:1:0:8", "--fault", "late:3:1528:60"},
         With_Block_Repeated(Test_Bytes(6027, 31), 8)},
    };
    std::vector<std::unique_ptr<SimDevice>> devices;
    std::vector<std::unique_ptr<Workspace>> workspaces;
    std::vector<std::unique_ptr<Updater>> runs;
    for (const ShiftCase& c : cases) {
        devices.push_back(std::make_unique<SimDevice>(c.device));
        workspaces.push_back(std::make_unique<Workspace>());
        Write_Test_File(workspaces.back()->Firmware("fw_rpm.sim"), c.firmware);
        runs.push_back(std::make_unique<Updater>(workspaces.back()->Parameters(devices.back()->Port(), "FW FR NO NO")));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(runs[i]->Finish());
        EXPECT_EQ(runs[i]->Lines(), Lines("OK", "Error After Read", "Not Used"));
        EXPECT_TRUE(Read_Back_Files(workspaces[i]->Master()).isEmpty());
    }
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

QJsonObject Read_Record(const QString& path)
{
    const QByteArray bytes = Read_Test_File(path);
    EXPECT_TRUE(bytes.endsWith('\n') && bytes.count('\n') == 1) << "one record on one line: " << bytes.toStdString();
    return QJsonDocument::fromJson(bytes).object();
}

QString Sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// SERUPDATE_RESULT: one record of what the run did, for a run that held, one that failed, one
// closed in the middle, and a record that cannot be written (which changes nothing else).
TEST(UpdaterProgram, ResultRecordSaysWhatTheRunDid)
{
    Workspace workspace;
    const QByteArray firmware = Test_Bytes(1000, 51);
    const QByteArray project = Test_Bytes(300, 52);
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), firmware);
    Write_Test_File(workspace.Project(), project);
    const QString recordPath = workspace.Root.filePath("result.json");
    {
        SimDevice device(Quick);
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
        EXPECT_EQ(record["device_id"].toInt(-2), 0);
        EXPECT_EQ(record["firmware_file"].toString(), "fw_rpm.sim");
        EXPECT_EQ(record["firmware_sha256"].toString(), Sha256(firmware));
        EXPECT_EQ(record["image_sha256"].toString(), Sha256(project));
        EXPECT_EQ(record["status"].toArray().toVariantList(),
                  QVariantList({"INIT : OK", "FIRMWARE : OK", "PROJECT : OK"}));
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
        EXPECT_EQ(record["firmware_file"].toString(), "");
        EXPECT_EQ(record["status"].toArray().at(0).toString(), "INIT : Device Not Found");
        EXPECT_EQ(record["status"].toArray().at(2).toString(), "PROJECT : Not Run");
    }
    {
        SimDevice device({"--delay", "20"});  // a read-back that takes over a second
        Updater updater(workspace.Parameters(device.Port(), "FW FR NO NO"), false, {{"SERUPDATE_RESULT", recordPath}});
        ASSERT_TRUE(updater.Process.waitForStarted(30000));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (Read_Back_Files(workspace.Master()).isEmpty() && std::chrono::steady_clock::now() < deadline
               && updater.Process.state() == QProcess::Running)
            updater.Process.waitForFinished(10);
        ::kill(static_cast<pid_t>(updater.Process.processId()), SIGTERM);
        ASSERT_TRUE(updater.Finish(30000));
        const QJsonObject record = Read_Record(recordPath);
        EXPECT_EQ(record["verdict"].toString(), "INTERRUPTED");
        EXPECT_EQ(record["status"].toArray().toVariantList(),
                  QVariantList({"INIT : OK", "FIRMWARE : Interrupted", "PROJECT : Not Used"}))
            << "a line cut short says so, never that it is still in progress";
    }
    {
        SimDevice device(Quick);
        Updater updater(workspace.Parameters(device.Port(), "NO NO PW NO"), true,
                        {{"SERUPDATE_RESULT", workspace.Root.filePath("no-such-folder/result.json")}});
        ASSERT_TRUE(updater.Finish());
        EXPECT_EQ(updater.Lines(), Lines("OK", "Not Used", "OK")) << "a record that cannot be written changes the run in nothing";
        EXPECT_EQ(updater.ExitCode(), 3) << "but the exit status says it is lost";
    }
}

// A command line that cannot be run is named with the usage and exit status 2, with or without the
// scripted mode, before anything is opened, read or written: the port is never asked, the image
// never replaced, and no record or trace is begun.
TEST(UpdaterProgram, ACommandLineThatCannotRunTouchesNothing)
{
    SimDevice device(Quick);
    Workspace workspace;
    const QByteArray image = Test_Bytes(300, 60);
    Write_Test_File(workspace.Project(), image);
    Write_Test_File(workspace.Firmware("fw_rpm.sim"), Test_Bytes(300, 61));
    const QStringList good = workspace.Parameters(device.Port(), "NO NO NO PR");
    const auto with = [&good](int position, const QString& value) {
        QStringList line = good;
        line[position - 1] = value;
        return line;
    };
    const struct {
        QStringList parameters;
        const char* problem;
    } cases[] = {
        {with(4, "PWW"), "parameter 4 (PW|NO) is \"PWW\": it must be \"PW\" or \"NO\""},
        {with(4, QString(10000, 'W')), "parameter 4 (PW|NO) is \"WWWWWWWWWWWWWWWWWWWW...(9960 more)"},
        {with(8, "2"), "parameter 8 (HARDWARE_TYPE) is \"2\": it must be \"0\" or \"1\""},
        {with(8, "99999999999999999999"), "parameter 8 (HARDWARE_TYPE) is \"99999999999999999999\""},
        {good.mid(0, 3), "parameter 4 (PW|NO) is missing: 3 of the eight given"},
        {good + QStringList{"x"}, "9 parameters given, eight expected"},
    };
    const QString recordPath = workspace.Root.filePath("result.json");
    const QString tracePath = workspace.Root.filePath("trace.txt");
    for (const auto& c : cases) {
        for (const bool unattended : {true, false}) {
            SCOPED_TRACE(std::string(c.problem) + (unattended ? ", scripted" : ", with its window"));
            Updater updater(c.parameters, unattended, {{"SERUPDATE_RESULT", recordPath}, {"SERUPDATE_TRACE", tracePath}},
                            true);
            ASSERT_TRUE(updater.Finish(60000));
            EXPECT_EQ(updater.ExitCode(), 2);
            const QString errors = updater.Errors();
            EXPECT_TRUE(errors.contains(QString("serupdate: ") + c.problem)) << errors.toStdString();
            EXPECT_TRUE(errors.contains("usage: serupdate PORT FW|NO FR|NO PW|NO PR|NO")) << errors.toStdString();
            EXPECT_TRUE(updater.Lines().isEmpty());
        }
    }
    EXPECT_EQ(device.Counted().Requests, 0) << "the port was never opened";
    EXPECT_EQ(Read_Test_File(workspace.Project()), image) << "the image was neither read into nor replaced";
    EXPECT_FALSE(QFileInfo::exists(recordPath));
    EXPECT_FALSE(QFileInfo::exists(tracePath));
    EXPECT_TRUE(Read_Back_Files(workspace.ProjectFolder()).isEmpty());
}

// Without a display: --help and -h still print the usage and end with 0; anything else says in one
// line what to set and ends with 2, never with the toolkit's abort.
TEST(UpdaterProgram, HelpNeedsNoDisplayAndNoDisplayIsSaidInOneLine)
{
    Workspace workspace;
    const Updater::Settings noDisplay{{"QT_QPA_PLATFORM", QString()}, {"DISPLAY", QString()}, {"WAYLAND_DISPLAY", QString()}};
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        Updater updater({help}, false, noDisplay, true);
        ASSERT_TRUE(updater.Finish(60000));
        EXPECT_EQ(updater.ExitCode(), 0);
        EXPECT_TRUE(updater.Text().startsWith(
            "usage: serupdate PORT FW|NO FR|NO PW|NO PR|NO FIRMWARE_FOLDER/ PROJECT_FILE HARDWARE_TYPE\n"));
        EXPECT_TRUE(updater.Text().contains("SERUPDATE_EXIT_WHEN_DONE=1"));
        EXPECT_EQ(updater.Errors(), "");
    }
    for (const QStringList& parameters : {QStringList{}, workspace.Parameters("/dev/null", "FW NO NO NO")}) {
        Updater updater(parameters, true, noDisplay, true);
        ASSERT_TRUE(updater.Finish(60000));
        EXPECT_EQ(updater.ExitCode(), 2);
        EXPECT_EQ(updater.Errors(), "serupdate: no display: set DISPLAY or WAYLAND_DISPLAY to a desktop session, or "
                                    "QT_QPA_PLATFORM=offscreen to run without a window\n");
        EXPECT_TRUE(updater.Lines().isEmpty());
    }
    // The toolkit's own option is a way to show windows too.
    Updater offscreen(QStringList{"-platform", "offscreen"} + workspace.Parameters("/dev/null", "NO FR NO PR"), true,
                      noDisplay, true);
    ASSERT_TRUE(offscreen.Finish(60000));
    EXPECT_EQ(offscreen.Lines(), QStringList{"Error!!! No update must do into device."});
    EXPECT_EQ(offscreen.ExitCode(), 2);
}

// An empty firmware or image, or one longer than its area, is refused before anything is written,
// with its own line; the record names no SHA-256 of it, and the run does not read it to find one.
TEST(UpdaterProgram, RefusedFilesAreNamedAndNeverHashed)
{
    const struct {
        File_Sizes files;
        QStringList lines;
    } cases[] = {
        {{"empty firmware", "FW FR PW PR", 0, 300}, Lines("OK", "File Firmware empty", "Not Run")},
        {{"2 GB firmware", "FW FR NO NO", qint64(2) << 30, 300}, Lines("OK", "File Firmware too large", "Not Used")},
        {{"empty image", "NO NO PW PR", -1, 0}, Lines("OK", "Not Used", "File Project empty")},
        {{"image past its area", "NO NO PW NO", -1, 0x4000 + 1}, Lines("OK", "Not Used", "File Project too large")},
    };
    std::vector<std::unique_ptr<SimDevice>> devices;
    std::vector<std::unique_ptr<Workspace>> workspaces;
    std::vector<std::unique_ptr<Updater>> runs;
    for (const auto& c : cases) {  // independent runs: all at once
        devices.push_back(std::make_unique<SimDevice>(Quick));
        workspaces.push_back(std::make_unique<Workspace>());
        const Workspace& workspace = *workspaces.back();
        Write_Sized_Files(workspace.Firmware("fw_rpm.sim"), workspace.Project(), c.files);
        runs.push_back(std::make_unique<Updater>(workspace.Parameters(devices.back()->Port(), c.files.operations), true,
                                                 Updater::Settings{{"SERUPDATE_RESULT", workspace.Root.filePath("r.json")}}));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].files.name);
        ASSERT_TRUE(runs[i]->Finish());
        EXPECT_EQ(runs[i]->Lines(), cases[i].lines);
        EXPECT_EQ(runs[i]->ExitCode(), 1);
        EXPECT_EQ(devices[i]->Counted().Writes, 0);
        EXPECT_EQ(devices[i]->Counted().Erases, 0);
        const QJsonObject record = Read_Record(workspaces[i]->Root.filePath("r.json"));
        EXPECT_EQ(record["verdict"].toString(), "FAILED");
        EXPECT_EQ(record["status"].toArray(), QJsonArray::fromStringList(cases[i].lines));
        EXPECT_EQ(record["firmware_sha256"].toString(), "");
        EXPECT_EQ(record["image_sha256"].toString(), "") << "the image was refused, or never reached";
    }
}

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

// SERUPDATE_RESULT=/dev/stdout with the output appended to a log by the shell: the log keeps what it
// had, then the status lines, then the record.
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

TEST(UpdaterProgram, ResultRecordOnStandardOutputAppendsToTheLog)
{
    SimDevice device(Quick);
    Workspace workspace;
    Write_Test_File(workspace.Project(), Test_Bytes(300, 64));
    const QString log = workspace.Root.filePath("run.log");
    Write_Test_File(log, "earlier run\n");
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("SERUPDATE_EXIT_WHEN_DONE", "1");
    environment.insert("SERUPDATE_RESULT", "/dev/stdout");
    environment.insert("LOG", log);
    environment.remove("SERUPDATE_TRACE");
    shell.setProcessEnvironment(environment);
    shell.setProcessChannelMode(QProcess::ForwardedChannels);
    shell.start("/bin/sh", QStringList{"-c", "exec \"$0\" \"$@\" >> \"$LOG\"", qEnvironmentVariable("BIN_DIR") + "/serupdate"}
                               + workspace.Parameters(device.Port(), "NO NO PW NO"));
    ASSERT_TRUE(shell.waitForFinished(120000));
    EXPECT_EQ(shell.exitCode(), 0);
    const QList<QByteArray> lines = Read_Test_File(log).split('\n');
    ASSERT_EQ(lines.size(), 6) << Read_Test_File(log).toStdString();
    EXPECT_EQ(lines[0], "earlier run");
    EXPECT_EQ(lines[1], "INIT : OK");
    EXPECT_EQ(QJsonDocument::fromJson(lines[4]).object()["verdict"].toString(), "OK");
    EXPECT_EQ(lines[5], "");
}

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
