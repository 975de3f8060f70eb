// The link behind a simulated FTDI-like USB adapter (what the device sends is held until 62 bytes
// have come or the adapter's latency timer runs out), a 64 KiB image written and read back by the
// transfer engine at 115200 bit/s; every figure a ratio measured in this run, against the same
// transfer without an adapter:
//   the adapter at its 16 ms default where the driver refuses low latency (the simulated device's
//   own pseudo-terminal): what technicians pay without the low-latency request;
//   the adapter at its 16 ms default where the driver grants it (a USB adapter simulated with
//   umockdev, whose driver sets the timer to 1 ms in low-latency mode): goal <= 1.05.
// Each run's trace says what the port asked of the driver and what the adapter then did. Runs
// under umockdev-wrapper (scripts/bench.sh); without it, only the first two figures.

#include "engine_run.h"
#include "usb_bed.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Engine_Bench;

constexpr int Blocks = 512;

// The trace's line on the port's latency.
std::string Port_Note(const std::string& tracePath)
{
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);)
        if (const size_t at = line.find("port: "); at != std::string::npos)
            return line.substr(at);
    return "(no word of the port's latency in the trace)";
}

struct Bench {
    bool AllMatch = true;

    Run_Result Run(const char* name, SimDevice& device, const std::string& port = {})
    {
        const std::vector<uint8_t> image = Test_Image(Blocks);
        const std::string firmware = Write_Image(device, "fw.sim", image);
        const std::string tracePath = device.TempFolder() + "/trace.txt";
        Run_Result result;
        {
            LinkTrace trace(tracePath);
            result = Engine_Run(device, firmware, image, &trace, true, std::chrono::milliseconds(5), port);
        }
        AllMatch = AllMatch && result.Matches;
        std::printf("  %-52s %4d blocks  write %6.2f s  read %6.2f s%s\n    %s\n", name, Blocks, result.Write.Wall,
                    result.Read.Wall, result.Matches ? "" : "  READ-BACK DIFFERS", Port_Note(tracePath).c_str());
        std::fflush(stdout);
        return result;
    }
};

}  // namespace

int main()
{
    ::setenv("BIN_DIR", std::filesystem::canonical("/proc/self/exe").parent_path().c_str(), 0);
    Bench bench;
    std::printf("behind a simulated FTDI-like USB adapter, 115200 bit/s: wall time of write + read-back\n");
    SimDevice plain({"--delay", "2"});
    const Run_Result direct = bench.Run("no adapter", plain);
    for (int timer : {16, 4}) {
        SimDevice device({"--delay", "2", "--adapter", "ftdi:" + std::to_string(timer)});
        const std::string name = std::to_string(timer) + " ms latency timer, low latency refused";
        const Run_Result refused = bench.Run(name.c_str(), device);
        std::printf("    %.3f times the run without an adapter\n", refused.Total() / direct.Total());
    }
    if (!Usb_Bed::Preloaded()) {
        std::printf("  (not under umockdev-wrapper: the adapter whose driver grants low latency is not run)\n");
    } else {
        Usb_Bed bed;
        Usb_Adapter adapter;
        SimDevice device({"--delay", "2"});
        bed.Plug(adapter, device.Port());
        device.Ok("adapter ftdi " + std::to_string(adapter.Latency_Timer) + " " + bed.Latency_Timer_File(adapter));
        const Run_Result granted = bench.Run("16 ms latency timer, low latency granted", device, "/dev/" + adapter.Tty);
        std::printf("    %.3f times the run without an adapter (goal <= 1.05)\n", granted.Total() / direct.Total());
    }
    std::printf("read-backs %s\n", bench.AllMatch ? "all match" : "DIFFER");
    return bench.AllMatch ? 0 : 1;
}
