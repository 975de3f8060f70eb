// The automatic write sequence on the simulated device in simulated time, over every schedule of:
// the identifier late, lost, spoilt or of the other model; a stop on every frame; the device going
// silent on every frame; the files changed on every frame. Whatever happens, "OK" means the device
// holds the file meant for its model as it was when its phase began, the record names those bytes,
// the other model's board is never written, nothing goes out after a stop, and an unattended run
// ends soon after its device has gone silent.

#include "sequences/auto_sequences.h"
#include "sequences/device_identity.h"
#include "sim_run_device.h"
#include "system_helpers/sha256.h"
#include "updater_test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sstream>

namespace {

constexpr uint32_t ProgramArea = 0x4000;
constexpr uint32_t ProjectArea = 0x24000;
constexpr int FirmwareBytes = 200;
constexpr int ImageBytes = 300;
constexpr int64_t SilenceLimitUs = 60'000'000;
constexpr int64_t SilenceOvershootUs = 2'000'000;

class NoView : public SequenceView {
public:
    void ShowStatus(int, int, int) override {}
    void Set_Progress(int) override {}
};

const char* const Firmware_Names[] = {"fw_rpm.sim", "fw_rpmxl.sim", "fw_rpmxl_b.sim"};

struct Case {
    std::string Name;
    bool HardwareXL = false;
    Run_Schedule Schedule;
    bool Device_Answers_Identifier = true;  // some reply to the identifier read gets through whole
};

Case Make_Case(const std::string& what, uint32_t board, bool xl, const Run_Schedule& schedule = {})
{
    Case c{"board " + std::to_string(board) + ", type " + (xl ? "1" : "0") + ", " + what, xl, schedule};
    c.Schedule.Board_Id = board;
    return c;
}

struct Files {
    QTemporaryDir Folder;
    int Generation = 0;

    QString Path(const char* name) const { return Folder.filePath(name); }
    void Lay(int generation)
    {
        Generation = generation;
        int seed = generation * 10;
        for (const char* name : Firmware_Names)
            Write_Test_File(Path(name), Test_Bytes(FirmwareBytes, ++seed));
        Write_Test_File(Path("bank_A.bin"), Test_Bytes(ImageBytes, ++seed));
    }
};

QByteArray Area_Of(Device_Memory& memory, uint32_t address, int length)
{
    const auto begin = memory.Memory(0)->begin() + address;
    return QByteArray(reinterpret_cast<const char*>(&*begin), length);
}

bool Untouched(Device_Memory& memory)
{
    return Area_Of(memory, ProgramArea, FirmwareBytes) == QByteArray(FirmwareBytes, char(0xFF))
           && Area_Of(memory, ProjectArea, ImageBytes) == QByteArray(ImageBytes, char(0xFF));
}

// What a file held at either generation: the bytes a phase may have read when it began.
bool One_Of_The_Generations(const QByteArray& held, int fileIndex, int length)
{
    for (int generation : {1, 2})
        if (held == Test_Bytes(length, generation * 10 + 1 + fileIndex))
            return true;
    return false;
}

struct Outcome {
    std::string Violation;
    int Frames = 0;
};

Outcome Run_Case(const Case& c)
{
    Files files;
    files.Lay(1);
    Run_Schedule schedule = c.Schedule;
    schedule.Silence_Limit_Us = SilenceLimitUs;
    schedule.On_Change = [&files] { files.Lay(2); };
    Device_Memory memory;
    std::fill(memory.Memory(0)->begin(), memory.Memory(0)->end(), uint8_t{0xFF});
    Sim_Run_Device device(memory, schedule);

    UpdateParameters parameters = Parse_Parameters({"sim", "FW", "FR", "PW", "PR", files.Folder.path() + "/",
                                                    files.Path("bank_A.bin"), c.HardwareXL ? "1" : "0"});
    Choose_Mode(parameters);
    NoView view;
    Run_Facts facts;
    AutoSequences sequences(parameters, device, view, facts);
    sequences.Run_Write();
    const StatusCodes codes = sequences.Codes();
    const bool ok = All_Phases_Ok(codes);

    const int32_t board = static_cast<int32_t>(schedule.Board_Id);
    const bool rightModel = Identity_Matches(c.HardwareXL, board);
    const bool stopped = schedule.Stop_At_Frame >= 0 && schedule.Stop_At_Frame < device.Frames();
    const bool silent = std::any_of(schedule.Faults.begin(), schedule.Faults.end(),
                                    [](const Link_Fault& f) { return f.What == Link_Fault::StopListening; });
    const QByteArray firmwareHeld = Area_Of(memory, ProgramArea, FirmwareBytes);
    const QByteArray imageHeld = Area_Of(memory, ProjectArea, ImageBytes);
    const int firmwareIndex = !c.HardwareXL ? 0 : board == Board_XL ? 1 : 2;

    std::ostringstream why;
    if (!rightModel && !Untouched(memory))
        why << "the board " << board << " of the other model was written";
    else if (device.Frames_After_Stop() > 0)
        why << device.Frames_After_Stop() << " frames sent after the stop";
    else if (stopped && (ok || facts.Reason != Run_Reason::Stopped))
        why << "stopped, yet not recorded as stopped";
    else if (ok && !One_Of_The_Generations(firmwareHeld, firmwareIndex, FirmwareBytes))
        why << "\"OK\" but the device does not hold " << Firmware_Names[firmwareIndex];
    else if (ok && !One_Of_The_Generations(imageHeld, 3, ImageBytes))
        why << "\"OK\" but the device does not hold the image";
    else if (codes.Firmware == PhaseCode::Ok && facts.Firmware_Sha256.toStdString() != Sha256_Hex(firmwareHeld.constData(), size_t(firmwareHeld.size())))
        why << "the record's firmware hash is not that of the bytes the device holds";
    else if (codes.Project == PhaseCode::Ok && facts.Image_Sha256.toStdString() != Sha256_Hex(imageHeld.constData(), size_t(imageHeld.size())))
        why << "the record's image hash is not that of the bytes the device holds";
    else if (ok && facts.Firmware_File != Firmware_Names[firmwareIndex])
        why << "the record names " << facts.Firmware_File.toStdString();
    else if (device.Ended_Silent() && device.Now_Us() - device.Last_Progress_Us() > SilenceLimitUs + SilenceOvershootUs)
        why << "ended " << (device.Now_Us() - device.Last_Progress_Us()) / 1000 << " ms after the last progress";
    else if (!ok && !stopped && !silent && rightModel && c.Device_Answers_Identifier)
        why << "not \"OK\" (" << Status_Report(codes).join(" | ").toStdString()
            << ") although the board is of the model and kept answering";
    return {why.str(), device.Frames()};
}

Link_Fault Fault(Link_Fault::Kind kind, int frame, int64_t delayUs = 0, int count = 1)
{
    Link_Fault fault;
    fault.What = kind;
    fault.Frame = frame;
    fault.Delay = delayUs;
    fault.Count = count;
    if (kind == Link_Fault::Cut)
        fault.Position = 100;
    if (kind == Link_Fault::Corrupt)
        fault.Position = 20;
    return fault;
}

// How the identifier may reach the updater: on time, late within the reply wait, lost or spoilt
// on any of the start's frames, from a device slow at every answer, or not at all.
std::vector<std::pair<std::string, Run_Schedule>> Identifier_Deliveries()
{
    std::vector<std::pair<std::string, Run_Schedule>> deliveries{{"on time", {}}};
    constexpr int StartFrames = 6;  // the reads that find the step, the identifier read and its tries
    for (int frame = 0; frame < StartFrames; ++frame) {
        const std::string at = " at frame " + std::to_string(frame);
        for (int64_t late : {150'000, 480'000}) {
            Run_Schedule s;
            s.Faults = {Fault(Link_Fault::Late, frame, late)};
            deliveries.push_back({"late " + std::to_string(late / 1000) + " ms" + at, s});
        }
        for (Link_Fault::Kind kind : {Link_Fault::LoseAnswer, Link_Fault::LoseRequest, Link_Fault::Cut, Link_Fault::Corrupt}) {
            Run_Schedule s;
            s.Faults = {Fault(kind, frame)};
            deliveries.push_back({"fault " + Fault(kind, frame).Describe(), s});
        }
    }
    for (int64_t data : {150'000, 480'000}) {
        Run_Schedule s;
        s.Device.DataUs = data;
        deliveries.push_back({"every reply after " + std::to_string(data / 1000) + " ms", s});
    }
    Run_Schedule burst;
    burst.Faults = {Fault(Link_Fault::LoseAnswer, 4, 0, 2)};
    deliveries.push_back({"two identifier answers lost", burst});
    return deliveries;
}

std::vector<Case> Identity_Cases()
{
    std::vector<Case> cases;
    for (uint32_t board : {5u, 0u, 37u, 88u})
        for (bool xl : {false, true}) {
            for (const auto& [name, schedule] : Identifier_Deliveries())
                cases.push_back(Make_Case(name, board, xl, schedule));
            Case silentBoard = Make_Case("never answers", board, xl);
            silentBoard.Schedule.Faults = {Fault(Link_Fault::StopListening, 0)};
            silentBoard.Device_Answers_Identifier = false;
            cases.push_back(silentBoard);
        }
    return cases;
}

void Expect_Every_Rule_Holds(const std::vector<Case>& cases)
{
    int violations = 0;
    for (const Case& c : cases) {
        const Outcome outcome = Run_Case(c);
        if (!outcome.Violation.empty() && ++violations <= 10)
            ADD_FAILURE() << c.Name << ": " << outcome.Violation;
    }
    EXPECT_EQ(violations, 0) << "of " << cases.size() << " schedules";
}

// The frames of a clean run of each board and type: the places for a stop, a silence, a change.
int Clean_Frames(uint32_t board, bool xl)
{
    return Run_Case(Make_Case("clean", board, xl)).Frames;
}

TEST(RunProof, TheIdentifierIsJudgedAsTheBoardGaveIt)
{
    Expect_Every_Rule_Holds(Identity_Cases());
}

TEST(RunProof, AStopASilenceOrAChangedFileOnAnyFrame)
{
    std::vector<Case> cases;
    for (uint32_t board : {5u, 37u, 88u})
        for (bool xl : {false, true}) {
            const int frames = Clean_Frames(board, xl) + 1;
            for (int frame = 0; frame < frames; ++frame) {
                const std::string at = " at frame " + std::to_string(frame);
                Case stop = Make_Case("stop" + at, board, xl);
                stop.Schedule.Stop_At_Frame = frame;
                Case silence = Make_Case("silent" + at, board, xl);
                silence.Schedule.Faults = {Fault(Link_Fault::StopListening, frame)};
                Case change = Make_Case("files changed" + at, board, xl);
                change.Schedule.Change_Files_At_Frame = frame;
                cases.insert(cases.end(), {stop, silence, change});
            }
        }
    Expect_Every_Rule_Holds(cases);
}

// A stop among the start's frames of every late, lost or spoilt identifier.
TEST(RunProof, AStopDuringTheStartOfEveryIdentifierDelivery)
{
    std::vector<Case> cases;
    for (const Case& identity : Identity_Cases())
        for (int frame = 0; frame < 8; ++frame) {
            Case c = identity;
            c.Name += ", stop at frame " + std::to_string(frame);
            c.Schedule.Stop_At_Frame = frame;
            cases.push_back(c);
        }
    Expect_Every_Rule_Holds(cases);
}

}  // namespace
