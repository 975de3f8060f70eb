#pragma once

// Runs the serupdate program once, unattended (it prints its status lines and ends when its
// sequence ends), within a bound: a program still running at the bound is killed and counted as
// hung. Its processor time comes from the kernel's accounting of the ended child.

#include <functional>
#include <string>
#include <vector>

struct Updater_Result {
    bool Hung = false;     // killed at the bound
    int Signal = 0;        // the signal that ended it, when it did not end by itself
    int ExitCode = -1;
    std::vector<std::string> Lines;  // standard output, line by line
    double ProcessorSeconds = 0;     // user and system time
    double WallSeconds = 0;
};

// onTick is called about every 10 ms with the milliseconds since the start, for events the
// caller injects while the program runs.
Updater_Result Run_Updater(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& errorFile, int boundMs, const std::function<void(int)>& onTick);
