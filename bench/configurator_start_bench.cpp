// Starts the configurator's start-up probe (beside this program) several times under the offscreen
// platform and prints the time from the start of the process to its main window painted, and the
// peak resident memory of the process.
#include "probe_process.h"
#include "process_usage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Runs = 7;
constexpr double Time_Goal_S = 0.3;
constexpr double Memory_Goal_MB = 60.0;

struct Start {
    double Seconds;
    double Cpu_Seconds;  // user and system time of the whole run, which a loaded machine hardly changes
    double Peak_MB;
};

// One run: the time until the probe says "shown", and its peak resident set once it has ended.
std::optional<Start> Run_Once(const std::string& probe)
{
    const auto started = Clock::now();
    pid_t pid = 0;
    const int output = Start_Probe(probe, {}, &pid);
    if (output < 0)
        return std::nullopt;

    std::string said;
    char buffer[64];
    std::optional<double> shownAfter;
    for (ssize_t n; !shownAfter && (n = ::read(output, buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<size_t>(n));
        if (said.find("shown\n") != std::string::npos)
            shownAfter = std::chrono::duration<double>(Clock::now() - started).count();
    }
    ::close(output);

    const std::optional<rusage> usage = Usage_At_End(pid);
    if (!usage || !shownAfter)
        return std::nullopt;
    return Start{*shownAfter, Processor_Seconds(*usage), Peak_MB(*usage)};
}

}  // namespace

int main()
{
    const auto folder = std::filesystem::canonical("/proc/self/exe").parent_path();
    const std::string probe = (folder / "configurator_start_probe").string();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    std::vector<Start> starts;
    for (int i = 0; i < Runs; ++i) {
        const auto start = Run_Once(probe);
        if (!start) {
            std::fprintf(stderr, "configurator_start_bench: %s did not show its main window\n", probe.c_str());
            return 1;
        }
        starts.push_back(*start);
    }

    // The first start also makes the workspace folders; the later ones find them.
    const Start first = starts.front();
    std::vector<Start> later(starts.begin() + 1, starts.end());
    std::sort(later.begin(), later.end(), [](const Start& a, const Start& b) { return a.Seconds < b.Seconds; });
    const double peak = std::max_element(starts.begin(), starts.end(), [](const Start& a, const Start& b) {
                            return a.Peak_MB < b.Peak_MB;
                        })->Peak_MB;
    std::printf("configurator start to main window shown (offscreen): first %.3f s, then median %.3f s,"
                " slowest %.3f s of %zu  (goal under %.1f s)\n",
                first.Seconds, later[later.size() / 2].Seconds, later.back().Seconds, later.size(), Time_Goal_S);
    std::vector<double> cpu;
    for (const Start& start : starts)
        cpu.push_back(start.Cpu_Seconds);
    std::sort(cpu.begin(), cpu.end());
    std::printf("configurator processor time per start (user + system, to the end of the run): median %.3f s\n",
                cpu[cpu.size() / 2]);
    std::printf("configurator peak memory (resident set): %.1f MB, largest of %d  (goal under %.0f MB)\n", peak, Runs,
                Memory_Goal_MB);
    return 0;
}
