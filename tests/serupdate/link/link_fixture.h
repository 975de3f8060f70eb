#pragma once

// What the tests of the link on the simulated device share.

#include "link/boot_link.h"
#include "link/terminal_link_port.h"
#include "serial/terminal_port.h"
#include "sim_device.h"

#include <chrono>
#include <string>
#include <vector>

// A boot loader link on the real port layer, talking to a simulated device. The link has found its
// step before the test begins (two reads of the identification block), so that the faults a test
// arms fall on its own exchanges.
struct Link_On_Device {
    explicit Link_On_Device(std::vector<std::string> options) : device(std::move(options)), view(port), link(view)
    {
        port.SetDeviceName(device.Port());
        port.SetLineSettings(Boot_Loader_Line);
        port.Open();
        port.SetDtr(true);
        link.Resync();
    }

    SimDevice device;
    Terminal_Port port;
    Terminal_Link_Port view;
    BootLink link;
};

// Runs `action` and returns how long it took.
template <class Action>
std::chrono::milliseconds Timed(Action action)
{
    auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}
