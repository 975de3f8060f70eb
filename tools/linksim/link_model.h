#pragma once

// The link's model check in simulated time.

#include "link/boot_link.h"
#include "sim_link_port.h"

#include <cstdint>
#include <string>
#include <vector>

// One transfer of the updater's link against the simulated device, in simulated time, and the
// rules it must keep whatever the device does. The steps are those of the transfer engine: a block
// is written until it is acknowledged, read until a good reply comes (10 ms apart), and the
// identifier is asked for again while the identifier read's time lasts.
enum class Link_Job { WriteAndReadBack, Write, Read, Identify };

struct Model_Case {
    Link_Job Job = Link_Job::WriteAndReadBack;
    std::vector<uint8_t> File;    // written by the write jobs
    std::vector<uint8_t> Before;  // the program area's content (from 0x4000) before the run
    uint32_t DeviceId = 37;
    std::vector<Link_Fault> Faults;
    int64_t DeviceUs = 2000;      // the device's own time before each answer
    Device_Behaviour Device;      // strict, slow or busy: for the whole run
};

struct Model_Result {
    std::string Status;        // "OK", "Error After Read", "Error" (the device gone, or no end in time)
    int64_t ElapsedUs = 0;     // simulated
    int Frames = 0;            // frames the updater sent
    int32_t Identifier = -1;   // the identifier job's result
    std::string Violation;     // empty when every rule held
};

// The simulated time after which a run that has not ended counts as stuck.
inline constexpr int64_t ModelLimitUs = 900LL * 1000000;

// Runs the case and checks it: "OK" only when the device holds the file (for the read job: the
// file read equals the device's area; for the identifier: the device's own identifier); "OK"
// whenever the device kept answering and holds the file; and, when cleanUs is above 0 and the
// device kept answering, an end within cleanUs plus what its faults may cost.
Model_Result Run_Link_Model(const Model_Case& test, int64_t cleanUs = 0, LinkTrace* trace = nullptr);

// Whether the device takes requests and stays present all along.
bool Device_Keeps_Answering(const std::vector<Link_Fault>& faults);

// What the faults of a schedule may cost at most while the device answers, on that device.
int64_t Fault_Allowance(const std::vector<Link_Fault>& faults, const Device_Behaviour& device);
// Whether the device answers within the waits it is described with (a data reply within 0.48 s,
// an acknowledgement within 10 s).
bool Within_Specified_Waits(const Device_Behaviour& device);

std::string Describe(const std::vector<Link_Fault>& faults);
