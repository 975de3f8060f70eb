#pragma once

#include "link/boot_link.h"
#include "serial/tcomm.h"
#include "sim_device.h"

#include <chrono>
#include <string>
#include <vector>

// A boot loader link on the real port layer, talking to a simulated device.
struct Link_On_Device {
    explicit Link_On_Device(std::vector<std::string> options) : device(std::move(options)), link(port)
    {
        port.SetDeviceName(device.Port());
        port.SetBaudRate(TBaudRate::br115200);
        port.SetFlowControl(TFlowControl::fcNone);
        port.Open();
        port.SetDtr(true);
    }

    SimDevice device;
    TComm port;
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
