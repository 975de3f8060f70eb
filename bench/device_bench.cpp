// The link against devices that behave in the ways their description allows, each written and
// read back by the transfer engine at 115200 bit/s; every figure a ratio measured in this run:
//   the usual and a strict device (one that answers anything but the updater's own requests with
//   "ERR."), clean, and the usual device with acknowledgements that end in CR LF or in nothing:
//   wall time over the wire's bound without the 10 ms quiet window (goal 1.05);
//   the strict device with one lost acknowledgement, one lost data reply (goal under 0.1 s each), 3 %,
//   1 % and 0.1 % of its answers lost (goal 1.15, 1.05 and 1.05 times its clean run), a burst of 31
//   lost data replies (goal under 0.72 s each);
//   the strict device deaf for 20 ms after each write's acknowledgement (it programs its flash):
//   wall time over its clean run and 20 ms per write (goal 1.10);
//   a device slow at the edge of its waits (data replies after 480 ms, acknowledgements after
//   480 ms or 10 s): wall time over what the waits an updater is given would take on it (goal 1.05);
//   slow flash pages (the first write into each 1 KiB page 600 ms longer), alone and with a device
//   that queues or loses what arrives while it works or answers: the same ratio (goal 1.10);
//   answers that come twice and a reset with its banner: what they cost.
// Every read-back must equal the image.

#include "engine_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace Engine_Bench;

constexpr double DeviceDelay = 0.002;
// The updater's start: three reads of the identification block, the 57-byte read, the identifier.
constexpr int StartAnswers = 5;

struct Device_Times {
    double Data = DeviceDelay;
    double Ack = DeviceDelay;
    double SlowPage = 0;  // per 1 KiB page
};

// What a write and read-back takes on the device with the waits it is given: each write waits for
// its acknowledgement and 10 ms of quiet, each read for its reply.
double Specified_Time(int blocks, const Device_Times& device)
{
    const int pages = (blocks + 7) / 8;
    return blocks * ((WriteFrame + AckLength) * ByteTime + device.Ack + AckQuiet) + pages * device.SlowPage
           + blocks * (ReadExchange * ByteTime + device.Data);
}

double Wire_Bound_Without_Quiet(int blocks)
{
    return blocks * ((WriteFrame + AckLength) * ByteTime + DeviceDelay) + blocks * (ReadExchange * ByteTime + DeviceDelay);
}

std::string Folder_Of_This_Program()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

struct Bench {
    bool AllMatch = true;

    // A fresh device with these options and control commands; the image written and read back.
    Run_Result Run(const char* name, int blocks, const std::vector<std::string>& options,
                   const std::vector<std::string>& commands = {})
    {
        std::vector<std::string> all{"--delay", "2"};
        all.insert(all.end(), options.begin(), options.end());
        SimDevice device(all);
        for (const std::string& command : commands)
            device.Ok(command);
        const std::vector<uint8_t> image = Test_Image(blocks);
        const std::string firmware = Write_Image(device, "fw.sim", image);
        const Run_Result result = Engine_Run(device, firmware, image, nullptr, true, std::chrono::milliseconds(5));
        AllMatch = AllMatch && result.Matches;
        std::printf("  %-58s %4d blocks  write %7.2f s  read %6.2f s%s\n", name, blocks, result.Write.Wall,
                    result.Read.Wall, result.Matches ? "" : "  READ-BACK DIFFERS");
        std::fflush(stdout);
        return result;
    }

    Run_Result Ratio(const char* name, int blocks, double reference, double goal, const std::vector<std::string>& options,
                     const std::vector<std::string>& commands = {})
    {
        const Run_Result result = Run(name, blocks, options, commands);
        std::printf("    %.3f times %.2f s (goal <= %.2f)\n", result.Total() / reference, reference, goal);
        return result;
    }
};

}  // namespace

int main()
{
    ::setenv("BIN_DIR", Folder_Of_This_Program().c_str(), 0);
    Bench bench;
    constexpr int Blocks = 512;
    std::printf("device behaviours, 115200 bit/s: wall time of write + read-back against its reference\n");

    std::printf("clean line, against the wire's bound without the 10 ms quiet window:\n");
    const Run_Result usual = bench.Ratio("usual device", Blocks, Wire_Bound_Without_Quiet(Blocks), 1.05, {});
    const Run_Result strict = bench.Ratio("strict device", Blocks, Wire_Bound_Without_Quiet(Blocks), 1.05, {"--strict", "err"});
    bench.Ratio("acknowledgements ending in CR LF", Blocks, Wire_Bound_Without_Quiet(Blocks), 1.05, {"--ack-end", "crlf"});
    bench.Ratio("acknowledgements ending in nothing", Blocks, Wire_Bound_Without_Quiet(Blocks), 1.05, {"--ack-end", "none"});
    bench.Ratio("strict, deaf 20 ms after each acknowledgement of a write", Blocks, strict.Total() + 0.020 * Blocks, 1.10,
                {"--strict", "err", "--flash-deaf", "20"});

    std::printf("strict device, lost answers:\n");
    const Run_Result lostAck = bench.Run("one acknowledgement lost", Blocks, {"--strict", "err"},
                                         {"fault lose 1 0 " + std::to_string(StartAnswers + Blocks / 2)});
    std::printf("    costs %.3f s (goal under 0.1 s)\n", lostAck.Write.Wall - strict.Write.Wall);
    const Run_Result lostReply = bench.Run("one data reply lost", Blocks, {"--strict", "err"},
                                           {"fault lose 1 0 " + std::to_string(StartAnswers + Blocks + Blocks / 2)});
    std::printf("    costs %.3f s (goal under 0.1 s)\n", lostReply.Read.Wall - strict.Read.Wall);
    const Run_Result three = bench.Run("3 % of the answers lost", Blocks, {"--strict", "err"}, {"lose-rate 300 7"});
    std::printf("    %.3f times the clean run (goal <= 1.15)\n", three.Total() / strict.Total());
    const Run_Result percent = bench.Run("1 % of the answers lost", Blocks, {"--strict", "err"}, {"lose-rate 100 7"});
    std::printf("    %.3f times the clean run (goal <= 1.05)\n", percent.Total() / strict.Total());
    const Run_Result permille = bench.Run("0.1 % of the answers lost", Blocks, {"--strict", "err"}, {"lose-rate 10 7"});
    std::printf("    %.3f times the clean run (goal <= 1.05)\n", permille.Total() / strict.Total());
    constexpr int BurstLength = 31;
    const Run_Result burst = bench.Run("a burst of 31 data replies lost", Blocks, {"--strict", "err"},
                                       {"fault lose " + std::to_string(BurstLength) + " 0 "
                                        + std::to_string(StartAnswers + Blocks + Blocks / 2)});
    std::printf("    costs %.3f s a reply (goal under 0.72 s)\n", (burst.Read.Wall - strict.Read.Wall) / BurstLength);

    std::printf("slow devices, against what the waits an updater is given would take on them:\n");
    bench.Ratio("data replies and acknowledgements after 480 ms", 16, Specified_Time(16, {0.480, 0.480, 0}), 1.05,
                {"--delay-data", "480", "--delay-ack", "480"});
    bench.Ratio("data replies after 480 ms, acknowledgements after 10 s", 4, Specified_Time(4, {0.480, 10.0, 0}), 1.05,
                {"--delay-data", "480", "--delay-ack", "10000"});
    const double slowPages = Specified_Time(64, {DeviceDelay, DeviceDelay, 0.600});
    bench.Ratio("slow flash pages (600 ms)", 64, slowPages, 1.10, {"--slow-page", "600"});
    bench.Ratio("slow flash pages, loses what arrives while busy", 64, slowPages, 1.10,
                {"--slow-page", "600", "--busy", "lose"});
    bench.Ratio("slow flash pages, overrun while busy", 64, slowPages, 1.10, {"--slow-page", "600", "--busy", "overrun"});

    std::printf("answers no request asked for:\n");
    const Run_Result twice = bench.Run("four acknowledgements and four replies twice", Blocks, {},
                                       {"fault twice 4 20 " + std::to_string(StartAnswers + Blocks / 2),
                                        "fault twice 4 20 " + std::to_string(StartAnswers + Blocks + Blocks / 2)});
    std::printf("    cost %.3f s\n", twice.Total() - usual.Total());
    const Run_Result reset = bench.Run("a reset with its banner during the writes", Blocks, {},
                                       {"fault reset 1 100 " + std::to_string(StartAnswers + Blocks / 2)});
    std::printf("    costs %.3f s\n", reset.Total() - usual.Total());

    std::printf("read-backs %s\n", bench.AllMatch ? "all match" : "DIFFER");
    return bench.AllMatch ? 0 : 1;
}
