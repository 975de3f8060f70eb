// Several devices updated at once through serupdate-batch, at the wire's pace (the simulated
// device's default): a 16 KiB firmware and the 300-byte image written and read back (FW FR PW PR)
// on one port alone, then on eight at once. Printed: each wall time and their ratio (goal <= 1.15),
// the processor time of the batch and all its updaters together over the wall time (goal <= 10 %
// of one core; getrusage of the reaped children), and whether every device holds what was sent.
// Then eight again with one adapter pulled in the middle of its firmware write: the time from the
// pull to its port's end line (goal <= 2 s), and the others' verdicts.

#include "process_usage.h"
#include "sim_device.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int FirmwareBytes = 16384;
constexpr int ImageBytes = 300;
constexpr uint32_t ProgramArea = 0x4000;
constexpr uint32_t ProjectArea = 0x24000;

std::vector<uint8_t> Bytes(size_t length, uint32_t seed)
{
    std::vector<uint8_t> bytes(length);
    uint32_t x = 2463534242u + seed * 7919u;
    for (uint8_t& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return bytes;
}

void Write_File(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

struct Outcome {
    double Wall = 0;
    double Cpu = 0;
    int Status = -1;
    std::vector<std::pair<double, std::string>> Lines;  // seconds since the start, line
};

// Runs serupdate-batch on the ports; `during` sees each line as it comes (with the seconds since
// the start) and may act on the devices.
template <class Watch>
Outcome Run_Batch(const std::string& binDir, const std::vector<std::string>& ports, const std::string& folder, Watch during)
{
    std::vector<std::string> arguments{binDir + "/serupdate-batch", "--records", folder + "/records"};
    arguments.insert(arguments.end(), ports.begin(), ports.end());
    for (const char* word : {"--", "FW", "FR", "PW", "PR"})
        arguments.emplace_back(word);
    arguments.insert(arguments.end(), {folder + "/MASTER/", folder + "/bank_A.bin", "0"});
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        std::exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    Outcome outcome;
    const double cpuBefore = Processor_Seconds(RUSAGE_CHILDREN);
    const auto began = Clock::now();
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::string pending;
    for (;;) {
        pollfd readable{output[0], POLLIN, 0};
        ::poll(&readable, 1, 1000);
        char buffer[4096];
        const ssize_t n = ::read(output[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const double at = Seconds(Clock::now() - began).count();
            outcome.Lines.emplace_back(at, pending.substr(0, end));
            during(at, outcome.Lines.back().second);
            pending.erase(0, end + 1);
        }
    }
    ::close(output[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    outcome.Wall = Seconds(Clock::now() - began).count();
    outcome.Cpu = Processor_Seconds(RUSAGE_CHILDREN) - cpuBefore;
    outcome.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

struct Bed {
    std::vector<std::unique_ptr<SimDevice>> Devices;
    std::vector<std::string> Ports;
    explicit Bed(int count)
    {
        for (int i = 0; i < count; ++i) {
            Devices.push_back(std::make_unique<SimDevice>());
            Ports.push_back(Devices.back()->Port());
        }
    }
};

// How many of the devices hold the firmware and the image as sent.
int Devices_Right(Bed& bed, const std::vector<uint8_t>& firmware, const std::vector<uint8_t>& image)
{
    int right = 0;
    for (const auto& device : bed.Devices)
        right += device->Read("program", ProgramArea, FirmwareBytes) == firmware
                 && device->Read("program", ProjectArea, ImageBytes) == image;
    return right;
}

}  // namespace

int main()
{
    const std::string binDir = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    ::setenv("BIN_DIR", binDir.c_str(), 0);  // where the simulated device is found
    char folderName[] = "/tmp/batch-bench-XXXXXX";
    if (!::mkdtemp(folderName))
        return 1;
    const std::string folder = folderName;
    std::filesystem::create_directories(folder + "/MASTER");
    std::filesystem::create_directories(folder + "/records");
    const std::vector<uint8_t> firmware = Bytes(FirmwareBytes, 1), image = Bytes(ImageBytes, 2);
    Write_File(folder + "/MASTER/fw_rpm.sim", firmware);
    Write_File(folder + "/bank_A.bin", image);
    const auto ignore = [](double, const std::string&) {};

    std::printf("serupdate-batch, FW FR PW PR, %d-byte firmware and %d-byte image, 115200 bit/s\n", FirmwareBytes,
                ImageBytes);
    Bed one(1);
    const Outcome alone = Run_Batch(binDir, one.Ports, folder, ignore);
    std::printf("1 port : wall %6.2f s  cpu %5.2f s (%4.1f %% of one core)  exit %d  devices right %d/1\n", alone.Wall,
                alone.Cpu, 100.0 * alone.Cpu / alone.Wall, alone.Status, Devices_Right(one, firmware, image));

    Bed eight(8);
    const Outcome all = Run_Batch(binDir, eight.Ports, folder, ignore);
    std::printf("8 ports: wall %6.2f s  cpu %5.2f s (%4.1f %% of one core)  exit %d  devices right %d/8\n", all.Wall,
                all.Cpu, 100.0 * all.Cpu / all.Wall, all.Status, Devices_Right(eight, firmware, image));
    std::printf("ratio 8 ports / 1 port: %.3f (goal <= 1.15); processor share of 8: %.1f %% (goal <= 10 %%)\n",
                all.Wall / alone.Wall, 100.0 * all.Cpu / all.Wall);

    Bed pulled(8);
    const std::string victim = pulled.Ports[3];
    double pulledAt = -1, endedAt = -1;
    const Outcome cut = Run_Batch(binDir, pulled.Ports, folder, [&](double at, const std::string& line) {
        if (pulledAt < 0 && line.rfind(victim + ": firmware write 3", 0) == 0) {
            pulled.Devices[3]->Ok("vanish");
            pulledAt = at;
        }
        if (pulledAt >= 0 && endedAt < 0 && line.rfind(victim + ": ended ", 0) == 0)
            endedAt = at;
    });
    int othersOk = 0;
    std::string victimVerdict;
    for (const auto& [at, line] : cut.Lines) {
        for (size_t i = 0; i < pulled.Ports.size(); ++i) {
            const std::string summary = pulled.Ports[i] + ": OK, ";
            if (i != 3 && line.rfind(summary, 0) == 0)
                ++othersOk;
        }
        if (line.rfind(victim + ": ended ", 0) == 0)
            victimVerdict = line.substr(victim.size() + 8);
    }
    std::printf("8 ports, one pulled at 30 %% of its firmware write: its end %.2f s after the pull (goal <= 2 s), "
                "verdict %s; the other 7: %d OK; exit %d; wall %.2f s\n",
                pulledAt >= 0 && endedAt >= 0 ? endedAt - pulledAt : -1.0, victimVerdict.c_str(), othersOk, cut.Status,
                cut.Wall);
    std::filesystem::remove_all(folder);
    return 0;
}
