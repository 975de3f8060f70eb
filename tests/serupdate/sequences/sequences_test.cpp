// The automatic sequences on a real worker and the simulated device, with a view that records
// every status the sequence shows.

#include "sequences/auto_sequences.h"
#include "sequences/worker_run_device.h"
#include "sim_device.h"
#include "short_pause.h"
#include "updater_test_support.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Readable failure messages for status codes: the lines as the user would read them.
void PrintTo(const StatusCodes& codes, std::ostream* out)
{
    *out << Status_Report(codes).join(" | ").toStdString();
}

namespace {

class RecordingView : public SequenceView {
public:
    void ShowStatus(int initCode, int firmwareCode, int projectCode) override
    {
        Shown.push_back({initCode, firmwareCode, projectCode});
    }
    void Set_Progress(int percent) override { Progress.push_back(percent); }

    std::vector<StatusCodes> Shown;
    std::vector<int> Progress;
};

// The worker followed by polling, as a window would follow it, with hooks into each transfer.
class PollingDevice : public Worker_Run_Device {
public:
    using Worker_Run_Device::Worker_Run_Device;

    bool Stop_Asked() override { return Stopped; }

    int Transfers = 0;
    std::function<void(int transfer)> During_Transfer;  // the transfer has been started
    std::function<void(int transfer)> After_Transfer;   // the worker is idle again
    int Close_At_Transfer = 0;  // the window closes while this transfer runs
    bool Stopped = false;

private:
    bool Wait_For_Worker(Silence_Watch* watch) override
    {
        if (!watch)  // the identifier read
            return Poll(nullptr);
        ++Transfers;
        if (During_Transfer)
            During_Transfer(Transfers);
        if (Transfers == Close_At_Transfer) {
            Stopped = true;
            return false;
        }
        const bool ended = Poll(watch);
        if (ended && After_Transfer)
            After_Transfer(Transfers);
        return ended;
    }

    bool Poll(Silence_Watch* watch)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!Device.Idle() && std::chrono::steady_clock::now() < deadline) {
            if (watch && watch->Silent(Device.Worker()->BlockCount.load(), Now_Ms()))
                return false;
            Sleep_Milliseconds(10);
        }
        return !Stopped;
    }

    int64_t Now_Ms() override { return Clock.elapsed(); }

    QElapsedTimer Clock = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
};

class SequenceTest : public testing::Test {
protected:
    explicit SequenceTest(std::vector<std::string> deviceOptions = {"--no-pace", "--delay", "0"})
        : Sim(std::move(deviceOptions))
    {
    }

    UpdateParameters Parameters(const QString& operations, const QString& type = "0")
    {
        QStringList line{QString::fromStdString(Sim.Port())};
        line += operations.split(' ');
        line << Folder.path() + "/" << Project << type;
        UpdateParameters parameters = Parse_Parameters(line);
        Choose_Mode(parameters);
        return parameters;
    }

    std::vector<StatusCodes> Run(const UpdateParameters& parameters, bool readOnly = false)
    {
        AutoSequences sequences(parameters, Runner, View, Facts);
        readOnly ? sequences.Run_Read_Only() : sequences.Run_Write();
        EXPECT_EQ(sequences.Codes(), View.Shown.back()) << "the last status shown is the sequence's result";
        return View.Shown;
    }

    SimDevice Sim;
    QTemporaryDir Folder;
    QString Firmware = Folder.filePath("fw_rpm.sim");
    QString Project = Folder.filePath("bank_A.bin");
    UpdaterDevice Device{Short_Pause};
    PollingDevice Runner{Device};
    RecordingView View;
    Run_Facts Facts;
};

using namespace PhaseCode;
constexpr int InitOk = InitCode::Ok;
constexpr int InitWaiting = InitCode::Waiting;

TEST_F(SequenceTest, WriteShowsEveryStepInOrder)
{
    Write_Test_File(Firmware, Test_Bytes(300, 1));
    Write_Test_File(Project, Test_Bytes(300, 2));
    EXPECT_EQ(Run(Parameters("FW FR PW PR")),
              (std::vector<StatusCodes>{{InitWaiting, Waiting, Waiting},
                                        {InitOk, Waiting, Waiting},
                                        {InitOk, WriteInProgress, Waiting},
                                        {InitOk, ReadInProgress, Waiting},
                                        {InitOk, Ok, Waiting},
                                        {InitOk, Ok, WriteInProgress},
                                        {InitOk, Ok, ReadInProgress},
                                        {InitOk, Ok, Ok}}));
    EXPECT_EQ(View.Progress, (std::vector<int>{0, 0, 0})) << "before each read-back and the project phase";
    EXPECT_TRUE(Read_Back_Files(Folder.path()).isEmpty());
}

TEST_F(SequenceTest, ProjectReadBackNeedsProjectWrite)
{
    Write_Test_File(Firmware, Test_Bytes(300, 3));
    // The firmware is read back all the same: only a read proves what the device holds.
    EXPECT_EQ(Run(Parameters("FW NO NO PR")),
              (std::vector<StatusCodes>{{InitWaiting, Waiting, NotUsed},
                                        {InitOk, Waiting, NotUsed},
                                        {InitOk, WriteInProgress, NotUsed},
                                        {InitOk, ReadInProgress, NotUsed},
                                        {InitOk, Ok, NotUsed}}));
    // The reads that find the step (three and the 57-byte one), the identifier, the firmware's three
    // blocks and at most one 57-byte read between them; the project's three blocks would be more.
    EXPECT_LE(Sim.Counted().Reads, 4 + 1 + 3 + 1);
    EXPECT_TRUE(Read_Back_Files(Folder.path()).isEmpty());
}

TEST_F(SequenceTest, PortLostDuringTheFirmwareWriteStopsTheSequence)
{
    Write_Test_File(Firmware, Test_Bytes(20000, 4));
    Write_Test_File(Project, Test_Bytes(300, 5));
    Runner.During_Transfer = [this](int) { Sim.Ok("vanish"); };
    const std::vector<StatusCodes> shown = Run(Parameters("FW FR PW PR"));
    EXPECT_EQ(shown.back(), (StatusCodes{InitOk, Error, Waiting}));
    EXPECT_EQ(Runner.Transfers, 1);
}

TEST_F(SequenceTest, PortLostDuringAReadBackLeavesNoReadBackFile)
{
    Write_Test_File(Project, Test_Bytes(300, 6));
    // The device goes quiet once the write is through, so that the read-back, however fast the
    // machine, is still waiting for its first block when the device vanishes.
    Runner.After_Transfer = [this](int transfer) {
        if (transfer == 1)
            Sim.Ok("silent on");
    };
    Runner.During_Transfer = [this](int transfer) {
        if (transfer != 2)
            return;
        EXPECT_EQ(Read_Back_Files(Folder.path()).size(), 1) << "the read-back has begun";
        EXPECT_EQ(Device.Worker()->State.load(), Transfer_State::Reading) << "and has not ended";
        Sim.Ok("vanish");
    };
    EXPECT_EQ(Run(Parameters("NO NO PW PR")).back(), (StatusCodes{InitOk, NotUsed, Error}));
    EXPECT_EQ(Runner.Transfers, 2);
    EXPECT_TRUE(Read_Back_Files(Folder.path()).isEmpty());
}

TEST_F(SequenceTest, ReadOnlyEndsWithOk)
{
    const QByteArray area = Test_Bytes(384, 7);
    Sim.Write("program", Project_Area, To_Vector(area));
    EXPECT_EQ(Run(Parameters("NO NO NO PR"), true),
              (std::vector<StatusCodes>{{InitWaiting, NotUsed, Waiting},
                                        {InitOk, NotUsed, Waiting},
                                        {InitOk, NotUsed, ReadInProgress},
                                        {InitOk, NotUsed, Ok}}));
    EXPECT_EQ(Read_Test_File(Project), area);
}

TEST_F(SequenceTest, ReadOnlyPortLostShowsError)
{
    // The device takes its time over each answer, so that it goes while the read is running.
    Sim.Ok("delay 50");
    Runner.During_Transfer = [this](int) { Sim.Ok("vanish"); };
    EXPECT_EQ(Run(Parameters("NO NO NO PR"), true).back(), (StatusCodes{InitOk, NotUsed, Error}));
}

TEST_F(SequenceTest, ReadOnlyThatCannotCreateItsFileShowsError)
{
    Project = Folder.filePath("missing-folder/bank_A.bin");
    EXPECT_EQ(Run(Parameters("NO NO NO PR"), true).back(), (StatusCodes{InitOk, NotUsed, Error}));
    EXPECT_EQ(Runner.Transfers, 0);
}

// A full disk: the image file takes no data, so the worker ends the read after its first block.
TEST_F(SequenceTest, ReadOnlyIntoAFileThatTakesNoDataShowsError)
{
    Project = "/dev/full";
    EXPECT_EQ(Run(Parameters("NO NO NO PR"), true).back(), (StatusCodes{InitOk, NotUsed, Error}));
    EXPECT_EQ(Runner.Transfers, 1);
}

// A firmware file that the worker cannot open: a folder of that name.
TEST_F(SequenceTest, WriteThatCannotStartSkipsTheProject)
{
    ASSERT_TRUE(QDir().mkpath(Firmware));
    Write_Test_File(Project, Test_Bytes(300, 9));
    EXPECT_EQ(Run(Parameters("FW FR PW PR")).back(), (StatusCodes{InitOk, Error, Waiting}));
    EXPECT_EQ(Sim.Counted().Writes, 0);
}

struct RefusedFileCase {
    File_Sizes files;
    StatusCodes last;
};

// A file that is empty or longer than its area is refused before anything is erased or written,
// with the line saying why; after a refused firmware the project phase does not run.
TEST_F(SequenceTest, EmptyAndOversizedFilesAreRefusedBeforeAnythingIsSent)
{
    const RefusedFileCase cases[] = {
        {{"empty firmware", "FW FR PW PR", 0, 300}, {InitOk, FileEmpty, Waiting}},
        {{"firmware past its area", "FW FR PW PR", 0x20000 + 1, 300}, {InitOk, FileTooLarge, Waiting}},
        {{"empty image", "NO NO PW PR", -1, 0}, {InitOk, NotUsed, FileEmpty}},
        {{"image past its area", "NO NO PW PR", -1, 0x4000 + 1}, {InitOk, NotUsed, FileTooLarge}},
        {{"image past its area after a good firmware", "FW NO PW NO", 300, 0x4000 + 1}, {InitOk, Ok, FileTooLarge}},
    };
    for (const RefusedFileCase& c : cases) {
        SCOPED_TRACE(c.files.name);
        Write_Sized_Files(Firmware, Project, c.files);
        const int writesBefore = Sim.Counted().Writes;
        View.Shown.clear();
        EXPECT_EQ(Run(Parameters(c.files.operations)).back(), c.last);
        const int firmwareBlocks = c.last.Firmware == Ok ? 3 : 0;
        EXPECT_EQ(Sim.Counted().Writes - writesBefore, firmwareBlocks) << "nothing of a refused file is written";
        EXPECT_TRUE(Read_Back_Files(Folder.path()).isEmpty());
    }
    EXPECT_EQ(Sim.Counted().Erases, 0);
}

TEST_F(SequenceTest, ReadBackThatCannotStartShowsError)
{
    // The read-back name adds "ParGen_" and the time to the file name, beyond the longest name
    // the file system takes.
    Project = Folder.filePath(QString(235, 'p') + ".bin");
    Write_Test_File(Project, Test_Bytes(300, 10));
    EXPECT_EQ(Run(Parameters("NO NO PW PR")).back(), (StatusCodes{InitOk, NotUsed, Error}));
    EXPECT_EQ(To_Bytes(Sim.Read("program", Project_Area, 300)), Test_Bytes(300, 10)) << "the write itself went through";
}

TEST_F(SequenceTest, ClosedWindowAbandonsTheReadBack)
{
    Write_Test_File(Firmware, Test_Bytes(20000, 11));
    Runner.Close_At_Transfer = 2;
    const std::vector<StatusCodes> shown = Run(Parameters("FW FR NO NO"));
    EXPECT_EQ(shown.back(), (StatusCodes{InitOk, ReadInProgress, NotUsed}));
    EXPECT_EQ(Device.Worker()->State.load(), Transfer_State::Idle) << "the read-back was aborted";
    EXPECT_TRUE(Read_Back_Files(Folder.path()).isEmpty());
}

// The identifier of an RP-M-XL board comes late, well past 100 ms but within the reply wait: it is
// judged all the same, so that the board gets its own firmware and never the other model's.
class SlowIdentifierTest : public SequenceTest {
protected:
    SlowIdentifierTest()
        : SequenceTest({"--no-pace", "--delay", "0", "--id", "37", "--fault", "late:1:250:4"})
    {
    }
};

TEST_F(SlowIdentifierTest, TheRightModelIsUpdated)
{
    const QString xlFirmware = Folder.filePath("fw_rpmxl.sim");
    Write_Test_File(xlFirmware, Test_Bytes(300, 12));
    EXPECT_EQ(Run(Parameters("FW NO NO NO", "1")).back(), (StatusCodes{InitOk, Ok, NotUsed}));
    EXPECT_EQ(To_Bytes(Sim.Read("program", Program_Area, 300)), Test_Bytes(300, 12));
    EXPECT_EQ(Facts.Device_Id, 37);
    EXPECT_EQ(Facts.Firmware_File, "fw_rpmxl.sim");
}

TEST_F(SlowIdentifierTest, TheOtherModelsFirmwareIsNeverWritten)
{
    Write_Test_File(Firmware, Test_Bytes(300, 13));
    EXPECT_EQ(Run(Parameters("FW NO NO NO", "0")).back(),
              (StatusCodes{InitCode::Protection, FirmwareProtection, ProjectProtection}));
    EXPECT_EQ(Sim.Counted().Writes, 0);
    EXPECT_EQ(Facts.Reason, Run_Reason::WrongModel);
}

}  // namespace
