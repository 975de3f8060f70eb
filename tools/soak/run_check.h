#pragma once

// Holds the status lines of one run against the truth: a phase line "OK" must mean that the device
// holds exactly the file written (or, read-only, that the file holds exactly the device's area).

#include "soak_plan.h"

#include <string>
#include <vector>

struct Device_Truth {
    Bytes Program;   // the program area from its start, as long as the chosen firmware
    Bytes Project;   // the project area, 300 bytes
    Bytes Area;      // the project area, 384 bytes, as a read-only run must copy it
    Bytes ReadFile;  // the file a read-only run made (empty when none)
};

struct Run_Verdict {
    bool ReportedOk = false;    // every phase line "OK" or "Not Used", and the init line "OK"
    std::string FailedLine;     // otherwise the first line that is neither, or why there is none
    std::vector<std::string> WrongData;  // each "OK" the memory or file does not bear out
};

Run_Verdict Check_Run(const Run_Plan& plan, const std::vector<std::string>& lines, const Device_Truth& truth);
