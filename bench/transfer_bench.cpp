// Writes a 131072-byte firmware image to the program area of the simulated device, paced at
// 115200 bit/s with a 2 ms device delay, reads it back, and prints the wall time, blocks per second,
// the processor time of this process and the ratio of the wall time to the bound set by the wire:
//   per written block: 273-byte frame + acknowledgement on the wire, device delay, 10 ms quiet;
//   per read block:    15-byte request + 258-byte reply on the wire, device delay.
// Three runs: the transfer engine alone, the engine with the link trace on, and the whole
// serupdate program with its window (offscreen) doing the same write and read-back, of which the
// processor share during the transfer is printed beside the engine's own.
// Then a noisy line: a 65536-byte image (512 blocks each way) written and read back by the engine,
// clean, with one lost acknowledgement, with one lost data reply, and with 1 % and 0.1 % of all
// answers lost at random; printed are what one lost answer costs and each run's ratio to the clean
// one.

#include "engine_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace Engine_Bench;

constexpr int Blocks = 1024;
constexpr double DeviceDelay = 0.002;

void Print(const char* name, const Figures& f, double bound)
{
    std::printf("%-6s wall %7.2f s  %7.1f blocks/s  cpu %6.3f s (%5.2f %% of wall)  bound %7.2f s  wall/bound %.3f\n",
                name, f.Wall, Blocks / f.Wall, f.Cpu, 100.0 * f.Cpu / f.Wall, bound, f.Wall / bound);
}

std::string Own_Folder()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

// The wire's bound as the updater was first built: each write waits 10 ms of quiet after its
// acknowledgement. The link takes an acknowledgement at its line end, once the device has shown
// that its acknowledgements end so: its bound is the one without the quiet window.
constexpr double WriteBound = Blocks * ((WriteFrame + AckLength) * ByteTime + DeviceDelay + AckQuiet);
constexpr double WriteBoundWithoutQuiet = Blocks * ((WriteFrame + AckLength) * ByteTime + DeviceDelay);
constexpr double ReadBound = Blocks * (ReadExchange * ByteTime + DeviceDelay);

void Print_Run(const char* title, const Run_Result& run)
{
    std::printf("%s\n", title);
    Print("write", run.Write, WriteBound);
    Print("read", run.Read, ReadBound);
    Figures total{run.Write.Wall + run.Read.Wall, run.Write.Cpu + run.Read.Cpu};
    std::printf("%-6s wall %7.2f s  %7.1f blocks/s  cpu %6.3f s (%5.2f %% of wall)  bound %7.2f s  wall/bound %.3f\n",
                "total", total.Wall, 2 * Blocks / total.Wall, total.Cpu, 100.0 * total.Cpu / total.Wall,
                WriteBound + ReadBound, total.Wall / (WriteBound + ReadBound));
    std::printf("       against the bound without the 10 ms quiet window (%.2f s): wall/bound %.3f (goal <= 1.05)\n",
                WriteBoundWithoutQuiet + ReadBound, total.Wall / (WriteBoundWithoutQuiet + ReadBound));
}

// Processor time (user + system) that a process has used so far.
double Process_Cpu_Seconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t end = stat.rfind(')');  // the program's name may hold blanks
    if (end == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::stoull(field);
        if (i == 15)
            system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// serupdate itself, unattended, with its window offscreen, writes the image and reads it back.
// Its processor time is taken from its first written block to its last read-back block.
bool Program_Run(SimDevice& device, const std::string& firmwareFolder, Figures& during)
{
    const SimDevice::Stats before = device.Counted();
    const std::string program = Own_Folder() + "/serupdate";
    std::vector<std::string> arguments{program, device.Port(), "FW", "FR", "NO", "NO", firmwareFolder + "/",
                                       firmwareFolder + "/bank_A.bin", "0"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> settings{"QT_QPA_PLATFORM=offscreen", "SERUPDATE_EXIT_WHEN_DONE=1"};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0 && std::string(*e).rfind("SERUPDATE_", 0) != 0)
            settings.push_back(*e);
    std::vector<char*> envp;
    for (std::string& setting : settings)
        envp.push_back(setting.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        return false;
    }
    // The device's counters say when the transfer begins and when its last block has been served.
    double cpuBegin = -1, cpuEnd = -1;
    Clock::time_point wallBegin{}, wallEnd{};
    while (cpuEnd < 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
        const SimDevice::Stats now = device.Counted();
        if (cpuBegin < 0 && now.Writes > before.Writes) {
            cpuBegin = Process_Cpu_Seconds(pid);
            wallBegin = Clock::now();
        }
        // Three reads of the identification block and the 57-byte read that find the step when the
        // port opens, the identifier read, then the blocks.
        if (cpuBegin >= 0 && now.Reads >= before.Reads + 5 + Blocks) {
            cpuEnd = Process_Cpu_Seconds(pid);
            wallEnd = Clock::now();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (cpuBegin < 0 || cpuEnd < 0)
        return false;
    during = {Seconds(wallEnd - wallBegin).count(), cpuEnd - cpuBegin};
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The engine on a noisy line; false when a run's read-back differs from the image.
bool Noisy_Line(SimDevice& device, const std::vector<uint8_t>& full)
{
    constexpr int NoisyBlocks = 512;
    const std::vector<uint8_t> image(full.begin(), full.begin() + NoisyBlocks * 128);
    const std::string firmware = Write_Image(device, "fw_noisy.sim", image);
    std::printf("noisy line: 65536-byte image, %d blocks each way\n", NoisyBlocks);
    auto run = [&](const char* name, const std::vector<std::string>& setup) {
        for (const std::string& command : setup)
            device.Ok(command);
        const Run_Result result = Engine_Run(device, firmware, image, nullptr, true);
        device.Ok("lose-rate 0");
        device.Ok("fault clear");
        std::printf("  %-34s wall %7.2f s%s\n", name, result.Total(), result.Matches ? "" : "  READ-BACK DIFFERS");
        std::fflush(stdout);
        return result;
    };
    // A worker's answers: four that find the step when its port opens, the identifier, the
    // acknowledgements, then the data replies; the lost one is placed in the middle of its phase.
    // The clean run twice: the quicker of the two is the reference, as the machine only ever adds time.
    const Run_Result first = run("clean", {});
    const Run_Result second = run("clean again", {});
    const Run_Result& clean = first.Total() <= second.Total() ? first : second;
    const Run_Result lostAck = run("one acknowledgement lost", {"fault lose 1 0 " + std::to_string(5 + NoisyBlocks / 2)});
    const Run_Result lostReply =
        run("one data reply lost", {"fault lose 1 0 " + std::to_string(5 + NoisyBlocks + NoisyBlocks / 2)});
    const Run_Result percent = run("1 % of the answers lost", {"lose-rate 100 7"});
    const Run_Result permille = run("0.1 % of the answers lost", {"lose-rate 10 7"});
    // Each lost answer's cost is taken from its own phase, so that the other phase's jitter stays out.
    std::printf("one lost acknowledgement costs %.3f s (write phase), one lost data reply %.3f s (read phase); "
                "goal: under 1 s each\n",
                lostAck.Write.Wall - std::min(first.Write.Wall, second.Write.Wall),
                lostReply.Read.Wall - std::min(first.Read.Wall, second.Read.Wall));
    std::printf("1 %% lost: %.3f times the clean run (goal <= 1.25); 0.1 %% lost: %.3f times (goal <= 1.05)\n",
                percent.Total() / clean.Total(), permille.Total() / clean.Total());
    return first.Matches && second.Matches && lostAck.Matches && lostReply.Matches && percent.Matches
           && permille.Matches;
}

}  // namespace

int main()
{
    // The simulated device lies beside this program unless BIN_DIR says otherwise.
    ::setenv("BIN_DIR", Own_Folder().c_str(), 0);
    SimDevice device({"--delay", "2"});

    const std::vector<uint8_t> image = Test_Image(Blocks);
    const std::string firmware = Write_Image(device, "fw_rpm.sim", image);
    std::printf("131072-byte image, area 0, %d blocks each way, 115200 bit/s, device delay 2 ms\n", Blocks);
    std::fflush(stdout);

    const Run_Result plain = Engine_Run(device, firmware, image, nullptr);
    Print_Run("transfer engine alone:", plain);
    std::fflush(stdout);

    const std::string tracePath = device.TempFolder() + "/trace.txt";
    Run_Result traced;
    {
        LinkTrace trace(tracePath);
        traced = Engine_Run(device, firmware, image, &trace);
    }
    Print_Run("transfer engine with the link trace on:", traced);
    std::printf("trace file: %lld bytes\n", static_cast<long long>(std::filesystem::file_size(tracePath)));
    std::fflush(stdout);

    Figures program{};
    const bool programClean = Program_Run(device, device.TempFolder(), program);
    std::printf("serupdate program with its window (offscreen), from the first written to the last read-back block:\n");
    std::printf("       wall %7.2f s  cpu %6.3f s (%5.2f %% of one core); the engine alone: %5.2f %%\n", program.Wall,
                program.Cpu, 100.0 * program.Cpu / program.Wall,
                100.0 * (plain.Write.Cpu + plain.Read.Cpu) / (plain.Write.Wall + plain.Read.Wall));

    const double tracedRatio = (traced.Write.Wall + traced.Read.Wall) / (WriteBound + ReadBound);
    const double plainRatio = (plain.Write.Wall + plain.Read.Wall) / (WriteBound + ReadBound);
    std::printf("with the trace on: wall/bound %.3f, %.3f times the wall time without it\n", tracedRatio,
                tracedRatio / plainRatio);
    std::printf("goals: wall/bound <= 1.10 and with the trace on <= 1.05; engine cpu <= 2 %% of wall; "
                "serupdate program <= 1 %% of one core\n");
    std::fflush(stdout);

    const bool noisyMatches = Noisy_Line(device, image);
    const bool clean = plain.Clean && traced.Clean && programClean;
    std::printf("transfers %s; noisy line read-backs %s\n", clean ? "clean, read-backs match" : "NOT CLEAN",
                noisyMatches ? "match" : "DIFFER");
    return clean && noisyMatches ? 0 : 1;
}

