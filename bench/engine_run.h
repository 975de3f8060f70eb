#pragma once

// The transfer engine writing an image into the simulated device and reading it back, timed: the
// common part of the link benchmarks.

#include "engine/transfer_worker.h"
#include "link/link_trace.h"
#include "sim_device.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace Engine_Bench {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr double ByteTime = 10.0 / 115200.0;
constexpr double AckQuiet = 0.010;
constexpr int AckLength = 8;       // "02:O.K.\r" from the simulated device
constexpr int WriteFrame = 273;    // a block written
constexpr int ReadExchange = 15 + 258;  // a block's request and its reply

inline double Cpu_Seconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Figures {
    double Wall;
    double Cpu;
};

// Runs one request and waits for its end the way the updater's progress timer does (every 100 ms),
// or looking more often where the time is the figure.
template <class StartRequest>
Figures Run_Phase(Transfer_Worker& worker, StartRequest start, std::chrono::milliseconds poll = std::chrono::milliseconds(100))
{
    double cpuBefore = Cpu_Seconds();
    auto wallBefore = Clock::now();
    if (start() != Start_Result::Started) {
        std::fprintf(stderr, "the request did not start\n");
        std::exit(1);
    }
    while (worker.State.load(std::memory_order_acquire) != Transfer_State::Idle)
        std::this_thread::sleep_for(poll);
    return {Seconds(Clock::now() - wallBefore).count(), Cpu_Seconds() - cpuBefore};
}

struct Run_Result {
    Figures Write;
    Figures Read;
    bool Clean;
    bool Matches;  // the read-back equals the image
    double Total() const { return Write.Wall + Read.Wall; }
};

// The engine alone writes the image and reads it back; with a trace, every event goes to it. As in
// the updater, the device's identifier is read first, untimed, which also lets the link find its
// step when the port opens (three reads of the identification block and the 57-byte read). The
// port is the device's own unless one leading to it is given (a simulated USB adapter's).
inline Run_Result Engine_Run(SimDevice& device, const std::string& firmware, const std::vector<uint8_t>& image,
                             LinkTrace* trace, bool noisy = false,
                             std::chrono::milliseconds poll = std::chrono::milliseconds(100),
                             const std::string& port = {})
{
    const std::string readBack = device.TempFolder() + "/USB.b79";
    Transfer_Worker worker(port.empty() ? device.Port() : port, trace);
    worker.Start();
    while (worker.PortOpened == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Run_Phase(worker, [&] { return worker.StartIdentify(); }, std::chrono::milliseconds(10));

    worker.FileName = firmware;
    int64_t size = 0;
    Run_Result result;
    result.Write = Run_Phase(worker, [&] { return worker.StartWrite(0, size); }, poll);
    const int blocks = static_cast<int>(image.size() / 128);
    const bool writeClean = !worker.ErrorFlag && worker.BlockCount == blocks;
    worker.FileName = readBack;
    result.Read = Run_Phase(worker, [&] { return worker.StartRead(0, size); }, poll);
    const bool readClean = !worker.ErrorFlag && worker.BlockCount == blocks;

    std::ifstream in(readBack, std::ios::binary);
    const bool same = std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == image;
    result.Clean = writeClean && readClean && same;
    result.Matches = same;
    if (!result.Clean && !noisy)
        std::printf("not clean: write %s, read %s, read-back %s\n", writeClean ? "clean" : "with retries or short",
                    readClean ? "clean" : "with retries or short", same ? "matches" : "DIFFERS");
    return result;
}

inline std::string Write_Image(SimDevice& device, const std::string& name, const std::vector<uint8_t>& image)
{
    const std::string path = device.TempFolder() + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                static_cast<std::streamsize>(image.size()));
    return path;
}

inline std::vector<uint8_t> Test_Image(int blocks)
{
    std::vector<uint8_t> image(static_cast<size_t>(blocks) * 128);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
    return image;
}

}  // namespace Engine_Bench
