#pragma once

// The simulated device as a whole, steered by control commands.

#include "boot_loader.h"
#include "device_behaviour.h"
#include "device_memory.h"
#include "faults.h"
#include "request_intake.h"
#include "serial_line.h"

#include <string>

// The simulated device as a whole: its memories, boot loader, faults and serial line, steered by
// control commands (one line each, answered with one line starting "ok" or "error").
class Sim_Device {
public:
    Sim_Device() = default;
    ~Sim_Device();

    std::string Command(const std::string& line);
    // Takes the bytes that arrived on the line and serves the requests they complete.
    void Take(const std::vector<Serial_Line::Arrival>& arrivals);

    Serial_Line Line;
    bool Running = true;

private:
    using Clock = Serial_Line::Clock;
    void Serve(const Request_Intake::Request& request);
    void Reset(Clock::time_point at, int waitMs);
    // The receiver counts in nanoseconds from the device's start.
    int64_t Tick(Clock::time_point at) const { return std::chrono::duration_cast<std::chrono::nanoseconds>(at - Epoch).count(); }
    std::string PlaceLink(const std::string& path);
    void RemoveLink();

    Device_Memory Memory;
    Boot_Loader Loader{Memory};
    Request_Intake Intake;
    Fault_Set Faults;
    Device_Behaviour Behaviour{.DataUs = 2000, .AckUs = 2000};
    const Clock::time_point Epoch = Clock::now();
    Clock::time_point FreeAt = Epoch;  // when the device's last answer has left, or will have
    std::string LinkPath;
};
