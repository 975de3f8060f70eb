#pragma once

// The simulated device's options for quick runs of the real serupdate: no pacing of the wire and no
// delay before an answer, alone or with more options after them.

#include <string>
#include <vector>

inline const std::vector<std::string> Quick = {"--no-pace", "--delay", "0"};

inline std::vector<std::string> Device_Options(std::vector<std::string> extra)
{
    std::vector<std::string> options = Quick;
    options.insert(options.end(), extra.begin(), extra.end());
    return options;
}
