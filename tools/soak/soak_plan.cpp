#include "soak_plan.h"

#include <algorithm>
#include <random>

namespace {

// The updater's start: three reads of the identification block and the 57-byte read that find its
// step with the device, then the identifier.
constexpr int Start_Answers = 5;


using Random = std::mt19937_64;

int Between(Random& random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

bool Chance(Random& random, int percent)
{
    return Between(random, 1, 100) <= percent;
}

Bytes Random_Bytes(Random& random, size_t length)
{
    Bytes bytes(length);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(Between(random, 0, 255));
    return bytes;
}

int Blocks(size_t length)
{
    return static_cast<int>((length + Block_Length - 1) / Block_Length);
}

struct Weighted_Operations {
    const char* Operations;
    int Weight;
};

// Mostly what the configurator passes with every check box ticked; some runs without a read-back,
// and some reads of the configuration as "Download Conf." does.
const Weighted_Operations Operation_Choices[] = {
    {"FW FR PW PR", 30}, {"FW FR NO NO", 15}, {"NO NO PW PR", 20}, {"FW NO PW NO", 5},
    {"FW NO NO NO", 5},  {"NO NO PW NO", 5},  {"NO NO NO PR", 20},
};

std::string Choose_Operations(Random& random)
{
    int total = 0;
    for (const Weighted_Operations& choice : Operation_Choices)
        total += choice.Weight;
    int pick = Between(random, 1, total);
    for (const Weighted_Operations& choice : Operation_Choices) {
        pick -= choice.Weight;
        if (pick <= 0)
            return choice.Operations;
    }
    return Operation_Choices[0].Operations;
}

std::string Fault_Command(const std::string& name, int count, int arg, int skip)
{
    return "fault " + name + " " + std::to_string(count) + " " + std::to_string(arg) + " " + std::to_string(skip);
}

// A spoilt write that the device acknowledges as good can only be found by a read-back, so it is
// drawn only where every written area is read back.
bool Every_Write_Read_Back(const Run_Plan& plan)
{
    return !plan.ReadOnly() && (!plan.Has("FW") || plan.Has("FR")) && (!plan.Has("PW") || plan.Has("PR"));
}

Armed_Fault Draw_Fault(Random& random, const std::string& kind, const Run_Plan& plan)
{
    const int answers = plan.ExpectedAnswers();
    const int count = Chance(random, 75) ? 1 : Between(random, 2, 3);
    // The fault lands somewhere in the transfer, after the answers of the start.
    const int skip = Between(random, Start_Answers, std::max(Start_Answers, answers - 1));
    if (kind == "corrupt-write") {
        const int writes = (plan.Has("FW") ? Blocks(plan.Chosen().size()) : 0)
            + (plan.Has("PW") ? Blocks(Project_Image_Length) : 0);
        return {kind, Fault_Command(kind, count, 0, Between(random, 0, writes - 1)), count};
    }
    if (kind == "split")
        return {kind, Fault_Command(kind, count, Between(random, 10, 150), skip), count};
    if (kind == "split-late")  // cut in two, the rest coming after the wait, as a late second answer
        return {kind, Fault_Command("split", count, Between(random, 300, 2500), skip), count};
    if (kind == "late")  // within the updater's waits
        return {kind, Fault_Command(kind, count, Between(random, 50, 450), skip), count};
    if (kind == "very-late")  // beyond the wait for a data reply, now and then beyond the longest wait
        return {kind, Fault_Command("late", count, Chance(random, 80) ? Between(random, 600, 2500)
                                                                      : Between(random, 11200, 20000), skip), count};
    if (kind == "garbage")
        return {kind, Fault_Command(kind, count, Between(random, 4, 60), skip), count};
    if (kind == "short")
        return {kind, Fault_Command(kind, count, Between(random, 1, 8), skip), count};
    return {kind, Fault_Command(kind, count, 0, skip), count};  // lose, corrupt, trailer, endless
}

void Draw_Faults(Random& random, Run_Plan& plan)
{
    std::vector<std::string> kinds;
    for (const std::string& kind : Fault_Kinds())
        if (kind != "silent" && kind != "vanish" && (kind != "corrupt-write" || Every_Write_Read_Back(plan)))
            kinds.push_back(kind);
    std::shuffle(kinds.begin(), kinds.end(), random);
    const int wanted = Between(random, 1, 3);
    // The device holds one armed fault per name: late and very late exclude each other, and so do
    // the two kinds of split.
    bool late = false, split = false;
    for (const std::string& kind : kinds) {
        if (static_cast<int>(plan.Faults.size()) == wanted)
            break;
        const bool isLate = kind == "late" || kind == "very-late";
        const bool isSplit = kind == "split" || kind == "split-late";
        if ((isLate && late) || (isSplit && split))
            continue;
        late = late || isLate;
        split = split || isSplit;
        plan.Faults.push_back(Draw_Fault(random, kind, plan));
    }
}

}  // namespace

const std::vector<std::string>& Fault_Kinds()
{
    static const std::vector<std::string> kinds = {"lose",  "corrupt",   "corrupt-write", "split",
                                                   "split-late", "late", "very-late",   "short",
                                                   "trailer", "garbage", "endless",     "silent",
                                                   "vanish"};
    return kinds;
}

const Bytes& Run_Plan::Chosen() const
{
    for (const Firmware_File& file : Firmware)
        if (file.Name == ChosenFirmware)
            return file.Content;
    static const Bytes none;
    return none;
}

int Run_Plan::ExpectedAnswers() const
{
    if (ReadOnly())
        return Start_Answers + Blocks(Project_Area_Read);
    // Every write is read back, with or without its read-back word.
    int answers = Start_Answers;
    if (Has("FW"))
        answers += Blocks(Chosen().size()) * 2;
    if (Has("PW"))
        answers += Blocks(Project_Image_Length) * 2;
    return answers;
}

int Run_Plan::BoundMs() const
{
    int spoilt = 0;
    for (const Armed_Fault& fault : Faults)
        spoilt += fault.Count;
    return 60000 + 35000 * spoilt + SilenceMs;
}

std::string Run_Plan::Describe() const
{
    std::string text = "run " + std::to_string(Run) + " (seed " + std::to_string(Seed) + "): " + Operations
        + ", hardware type " + std::to_string(HardwareType) + ", identifier " + std::to_string(DeviceId);
    if (Has("FW"))
        text += ", " + ChosenFirmware + " " + std::to_string(Chosen().size()) + " bytes";
    for (const Armed_Fault& fault : Faults)
        text += "; " + fault.Command;
    if (Event == Line_Event::Silent)
        text += "; silent at " + std::to_string(EventAfterMs) + " ms for " + std::to_string(SilenceMs) + " ms";
    else if (Event == Line_Event::Vanish)
        text += "; vanish at " + std::to_string(EventAfterMs) + " ms";
    return text;
}

Run_Plan Draw_Plan(uint64_t seed, int run)
{
    std::seed_seq sequence{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32), static_cast<uint32_t>(run)};
    Random random(sequence);
    Run_Plan plan;
    plan.Run = run;
    plan.Seed = seed;
    plan.Operations = Choose_Operations(random);

    static const struct {
        int Type;
        uint32_t Id;
        const char* Firmware;
    } boards[] = {{0, 0, "fw_rpm.sim"}, {1, 37, "fw_rpmxl.sim"}, {1, 88, "fw_rpmxl_b.sim"}};
    const auto& board = boards[Chance(random, 60) ? 0 : Between(random, 1, 2)];
    plan.HardwareType = board.Type;
    plan.DeviceId = board.Id;
    plan.ChosenFirmware = board.Firmware;
    // Every firmware file differs, so that a wrong choice cannot pass for the right one.
    for (const char* name : {"fw_rpm.sim", "fw_rpmxl.sim", "fw_rpmxl_b.sim"})
        plan.Firmware.push_back({name, Random_Bytes(random, static_cast<size_t>(Between(random, 512, 6144)))});
    if (!plan.ReadOnly())
        plan.Project = Random_Bytes(random, Project_Image_Length);
    plan.OldProgram = Random_Bytes(random, 8192);
    plan.OldProject = Random_Bytes(random, Project_Area_Read);

    Draw_Faults(random, plan);
    if (run % 10 == 9) {
        plan.Event = Chance(random, 50) ? Line_Event::Silent : Line_Event::Vanish;
        // The transfer begins about two seconds after the start (start timer, port, identifier,
        // pauses) and takes some 30 ms an answer.
        plan.EventAfterMs = Between(random, 2000, 3400 + 30 * plan.ExpectedAnswers());
        plan.SilenceMs = Between(random, 300, 6000);
    }
    return plan;
}
