#pragma once

// What one soak run does, drawn from its own seed so that any run can be repeated alone: the
// operations, the hardware type and device identifier, the files, the device's old contents, the
// faults armed on the simulated device, and (every tenth run) a device that goes silent for a
// while or disappears mid-transfer.

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

constexpr uint32_t Program_Area = 0x4000;
constexpr uint32_t Project_Area = 0x24000;
constexpr uint32_t Project_Image_Length = 300;
constexpr uint32_t Project_Area_Read = 384;  // a read-only run reads three whole blocks
constexpr uint32_t Block_Length = 128;

struct Armed_Fault {
    std::string Kind;     // as counted in the summary: lose, corrupt, ..., late, very-late, ...
    std::string Command;  // the simulated device's control command
    int Count = 1;        // answers it spoils
};

enum class Line_Event { None, Silent, Vanish };

struct Firmware_File {
    std::string Name;
    Bytes Content;
};

struct Run_Plan {
    int Run = 0;
    uint64_t Seed = 0;
    std::string Operations;  // the four operation tokens, e.g. "FW FR PW PR"
    int HardwareType = 0;
    uint32_t DeviceId = 0;
    std::vector<Firmware_File> Firmware;  // every file the folder holds
    std::string ChosenFirmware;           // the one the identifier selects
    Bytes Project;                        // empty in a read-only run
    Bytes OldProgram, OldProject;         // what the device held before the run
    std::vector<Armed_Fault> Faults;
    Line_Event Event = Line_Event::None;
    int EventAfterMs = 0;  // from the updater's start
    int SilenceMs = 0;     // how long a silent device stays silent

    bool Has(const char* token) const { return Operations.find(token) != std::string::npos; }
    bool ReadOnly() const { return Operations == "NO NO NO PR"; }
    const Bytes& Chosen() const;
    // Answers the device gives in a run without faults: identifier, acknowledgements, data replies.
    int ExpectedAnswers() const;
    std::string Describe() const;
    // Longest a run may take before it counts as hung: far beyond a run without faults, and
    // room for each spoilt answer to cost a whole wait for an acknowledgement or a very late reply.
    int BoundMs() const;
};

Run_Plan Draw_Plan(uint64_t seed, int run);

// The names the summary counts faults under, in order.
const std::vector<std::string>& Fault_Kinds();
