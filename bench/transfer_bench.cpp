// Writes a 131072-byte firmware image to the program area of the simulated device, paced at
// 115200 bit/s with a 2 ms device delay, reads it back, and prints the wall time, blocks per second,
// the processor time of this process and the ratio of the wall time to the bound set by the wire:
//   per written block: 273-byte frame + acknowledgement on the wire, device delay, 10 ms quiet;
//   per read block:    15-byte request + 258-byte reply on the wire, device delay.

#include "engine/dozi_ser.h"
#include "sim_device.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int Blocks = 1024;
constexpr double ByteTime = 10.0 / 115200.0;
constexpr double DeviceDelay = 0.002;
constexpr double AckQuiet = 0.010;
constexpr int AckLength = 8;  // "02:O.K.\r" from the simulated device

double Cpu_Seconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Figures {
    double Wall;
    double Cpu;
};

// Runs one request and waits for its end the way the updater's progress timer does (every 100 ms).
template <class StartRequest>
Figures Run_Phase(Dozi_SER& worker, StartRequest start)
{
    double cpuBefore = Cpu_Seconds();
    auto wallBefore = Clock::now();
    if (start() != 1) {
        std::fprintf(stderr, "the request did not start\n");
        std::exit(1);
    }
    while (worker.State.load(std::memory_order_acquire) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return {Seconds(Clock::now() - wallBefore).count(), Cpu_Seconds() - cpuBefore};
}

void Print(const char* name, const Figures& f, double bound)
{
    std::printf("%-6s wall %7.2f s  %7.1f blocks/s  cpu %6.3f s (%5.2f %% of wall)  bound %7.2f s  wall/bound %.3f\n",
                name, f.Wall, Blocks / f.Wall, f.Cpu, 100.0 * f.Cpu / f.Wall, bound, f.Wall / bound);
}

std::string Own_Folder()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

}  // namespace

int main()
{
    // The simulated device lies beside this program unless BIN_DIR says otherwise.
    ::setenv("BIN_DIR", Own_Folder().c_str(), 0);
    SimDevice device({"--delay", "2"});

    std::vector<uint8_t> image(Blocks * 128);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
    const std::string firmware = device.TempFolder() + "/fw_rpm.sim";
    const std::string readBack = device.TempFolder() + "/USB.b79";
    std::ofstream(firmware, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                    static_cast<std::streamsize>(image.size()));

    Dozi_SER worker(device.Port());
    worker.Start();
    while (worker.PortOpened == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    worker.FileName = firmware;
    int64_t size = 0;
    Figures write = Run_Phase(worker, [&] { return worker.StartWrite(0, size); });
    const bool writeClean = !worker.ErrorFlag && worker.BlockCount == Blocks;
    worker.FileName = readBack;
    Figures read = Run_Phase(worker, [&] { return worker.StartRead(0, size); });
    const bool readClean = !worker.ErrorFlag && worker.BlockCount == Blocks;

    std::ifstream in(readBack, std::ios::binary);
    const bool same = std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == image;

    const double writeBound = Blocks * ((273 + AckLength) * ByteTime + DeviceDelay + AckQuiet);
    const double readBound = Blocks * ((15 + 258) * ByteTime + DeviceDelay);
    std::printf("131072-byte image, area 0, %d blocks each way, 115200 bit/s, device delay 2 ms\n", Blocks);
    Print("write", write, writeBound);
    Print("read", read, readBound);
    Figures total{write.Wall + read.Wall, write.Cpu + read.Cpu};
    std::printf("%-6s wall %7.2f s  %7.1f blocks/s  cpu %6.3f s (%5.2f %% of wall)  bound %7.2f s  wall/bound %.3f\n",
                "total", total.Wall, 2 * Blocks / total.Wall, total.Cpu, 100.0 * total.Cpu / total.Wall,
                writeBound + readBound, total.Wall / (writeBound + readBound));
    std::printf("goals: wall/bound <= 1.10, cpu <= 2 %% of wall; transfer %s\n",
                writeClean && readClean && same ? "clean, read-back matches" : "NOT CLEAN");
    return writeClean && readClean && same ? 0 : 1;
}
