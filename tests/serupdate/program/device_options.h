#pragma once

// The simulated device's options for the runs of the real serupdate: answering at once, without
// the pacing of a real device, and so with more options.

#include <string>
#include <vector>

inline const std::vector<std::string> Quick = {"--no-pace", "--delay", "0"};

inline std::vector<std::string> Device_Options(std::vector<std::string> extra)
{
    std::vector<std::string> options = Quick;
    options.insert(options.end(), extra.begin(), extra.end());
    return options;
}
