#pragma once

#include "boot_loader.h"
#include "device_memory.h"
#include "faults.h"
#include "serial_line.h"

#include <string>

// The simulated device as a whole: its memories, boot loader, faults and serial line, steered by
// control commands (one line each, answered with one line starting "ok" or "error").
class Sim_Device {
public:
    Sim_Device() = default;
    ~Sim_Device();

    std::string Command(const std::string& line);
    // Serves one request frame that arrived complete on the line.
    void Serve(const Serial_Line::Frame& frame);

    Serial_Line Line;
    bool Running = true;

private:
    std::string PlaceLink(const std::string& path);
    void RemoveLink();

    Device_Memory Memory;
    Boot_Loader Loader{Memory};
    Fault_Set Faults;
    int DelayMs = 2;
    std::string LinkPath;
};
