// Faults on the line between the real serupdate and the simulated device: late, corrupted and
// spoilt answers, and a run that never ends in "OK" with wrong data.

#include "device_options.h"
#include "sim_device.h"
#include "updater_process.h"
#include "updater_test_support.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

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

}  // namespace
