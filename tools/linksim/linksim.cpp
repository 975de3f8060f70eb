// linksim: the updater's link against the simulated device in simulated time.
//
//   linksim random RUNS [SEED]   RUNS random schedules of up to 6 faults over every job and
//                                transfer; prints the figures and each broken schedule's seed
//   linksim repeat SEED          the schedule of one seed again, with the link's trace
//   linksim show JOB CASE FAULT|SETTING...
//                                one schedule written out, with the trace: JOB is wr, w, r or id,
//                                CASE 0 (equal blocks), 1 (blank blocks) or 2 (different blocks),
//                                FAULT kind@frame[xCOUNT][:position[:delay in ms]] as the proofs
//                                print them (late, twice, reset, quiet: kind@frame:ms), SETTING
//                                strict=err|silent, busy=lose|overrun, ack-end=crlf|lfcr|none,
//                                data=MS, ack=MS, flash-deaf=MS or slow-page=MS[:BYTES] for the
//                                device of the whole run
//   --device-behaviours          before random or repeat: the device also behaves in the ways its
//                                description allows (strict, slow at the edge of its waits, slow
//                                flash pages, deaf while busy, answering twice, reset with a
//                                banner, quiet for a while, answers lost in bursts), also beyond
//                                its waits (where the link may fail, but never end "OK" over
//                                wrong data)
//
// Exit status 0 when every run kept the rules, 1 when one broke them, 2 for a wrong call.

#include "fault_space.h"
#include "link/link_trace.h"
#include "link_model.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>

namespace {

constexpr Link_Job Jobs[] = {Link_Job::WriteAndReadBack, Link_Job::Write, Link_Job::Read, Link_Job::Identify};
const char* const JobNames[] = {"wr", "w", "r", "id"};

struct Drawn {
    Model_Case Case;
    int64_t CleanUs = 0;
};

// Everything of a run follows from its seed: the job, the transfer, the device and the faults.
Drawn Draw(uint64_t seed, bool behaviours)
{
    std::mt19937_64 random(seed);
    const Link_Job job = Jobs[random() % 4];
    std::vector<Model_Case> cases = Fault_Space::Cases(job);
    Drawn drawn{cases[random() % cases.size()]};
    drawn.Case.DeviceUs = random() % 4 == 0 ? static_cast<int64_t>(random() % 60000) : 2000;
    if (behaviours && random() % 4 != 0)
        drawn.Case.Device = Fault_Space::Behaviours()[random() % Fault_Space::Behaviours().size()];
    drawn.CleanUs = Run_Link_Model(drawn.Case).ElapsedUs;
    const int frames = Run_Link_Model(drawn.Case).Frames + 6;
    drawn.Case.Faults = Fault_Space::Random(random, frames, 6, behaviours);
    if (job != Link_Job::WriteAndReadBack)
        std::erase_if(drawn.Case.Faults, [](const Link_Fault& f) { return f.What == Link_Fault::CorruptWrite; });
    return drawn;
}

int Show(const Model_Case& test, int64_t cleanUs)
{
    LinkTrace trace("/dev/stdout");
    const Model_Result result = Run_Link_Model(test, cleanUs, &trace);
    std::printf("device: %s\nfaults: %s\nstatus %s after %lld ms of simulated time, %d frames%s%s\n",
                Describe(test.Device).c_str(), Describe(test.Faults).c_str(), result.Status.c_str(), static_cast<long long>(result.ElapsedUs / 1000),
                result.Frames, result.Violation.empty() ? "" : "\nBROKEN: ", result.Violation.c_str());
    return result.Violation.empty() ? 0 : 1;
}

bool Parse_Fault(const std::string& text, Link_Fault& fault)
{
    static const std::map<std::string, Link_Fault::Kind> kinds = {
        {"lose-request", Link_Fault::LoseRequest}, {"lose-answer", Link_Fault::LoseAnswer},
        {"cut", Link_Fault::Cut},                   {"split", Link_Fault::Split},
        {"corrupt", Link_Fault::Corrupt},           {"stray", Link_Fault::Stray},
        {"late", Link_Fault::Late},                 {"corrupt-write", Link_Fault::CorruptWrite},
        {"stop-listening", Link_Fault::StopListening}, {"vanish", Link_Fault::Vanish},
        {"twice", Link_Fault::Twice},               {"reset", Link_Fault::Reset},
        {"quiet", Link_Fault::Quiet},
    };
    const size_t at = text.find('@');
    if (at == std::string::npos || !kinds.count(text.substr(0, at)))
        return false;
    fault.What = kinds.at(text.substr(0, at));
    long long delayMs = 0;
    const char* numbers = text.c_str() + at + 1;
    char* rest = nullptr;
    fault.Frame = static_cast<int>(std::strtol(numbers, &rest, 10));
    if (rest == numbers)
        return false;
    if (*rest == 'x')
        fault.Count = static_cast<int>(std::strtol(rest + 1, &rest, 10));
    if (fault.Count < 1 || (*rest && std::sscanf(rest, ":%d:%lld", &fault.Position, &delayMs) < 1))
        return false;
    fault.Delay = delayMs * 1000;
    if (fault.What == Link_Fault::Late || fault.What == Link_Fault::Twice || fault.What == Link_Fault::Reset
        || fault.What == Link_Fault::Quiet)
        fault.Delay = fault.Position * 1000LL;
    if (fault.What == Link_Fault::Stray)
        fault.Extra = "\r\n";
    return true;
}

// strict=err|silent, busy=queue|lose|overrun, ack-end=cr|crlf|lfcr|none, data=MS, ack=MS,
// flash-deaf=MS, slow-page=MS[:BYTES].
bool Parse_Setting(const std::string& text, Device_Behaviour& device)
{
    const size_t is = text.find('=');
    if (is == std::string::npos)
        return false;
    const std::string name = text.substr(0, is);
    const std::string value = text.substr(is + 1);
    long long ms = 0;
    unsigned bytes = device.PageBytes;
    if (name == "strict")
        return Parse_Strictness(value, device.Strict);
    if (name == "busy")
        return Parse_Busy_Mode(value, device.Busy);
    if (name == "ack-end")
        return Parse_Ack_End(value, device.AckEnd);
    if (std::sscanf(value.c_str(), "%lld:%u", &ms, &bytes) < 1 || ms < 0 || bytes == 0)
        return false;
    if (name == "data")
        device.DataUs = ms * 1000;
    else if (name == "ack")
        device.AckUs = ms * 1000;
    else if (name == "flash-deaf")
        device.FlashDeafUs = ms * 1000;
    else if (name == "slow-page") {
        device.SlowPageUs = ms * 1000;
        device.PageBytes = bytes;
    } else
        return false;
    return true;
}

int Random_Runs(long runs, uint64_t firstSeed, bool behaviours)
{
    const auto began = std::chrono::steady_clock::now();
    std::map<std::string, long> statuses;
    long broken = 0;
    long faults = 0;
    for (long i = 0; i < runs; ++i) {
        const uint64_t seed = firstSeed + static_cast<uint64_t>(i);
        const Drawn drawn = Draw(seed, behaviours);
        const Model_Result result = Run_Link_Model(drawn.Case, drawn.CleanUs);
        faults += static_cast<long>(drawn.Case.Faults.size());
        ++statuses[result.Status];
        if (!result.Violation.empty()) {
            ++broken;
            std::printf("seed %llu broke the rules: %s (%s; %s)\n", static_cast<unsigned long long>(seed),
                        result.Violation.c_str(), Describe(drawn.Case.Device).c_str(),
                        Describe(drawn.Case.Faults).c_str());
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("%ld schedules from seed %llu (%ld faults), %.1f s\n", runs, static_cast<unsigned long long>(firstSeed),
                faults, seconds);
    for (const auto& [status, count] : statuses)
        std::printf("  %-18s %ld\n", status.c_str(), count);
    std::printf("%ld passed, %ld failed\n", runs - broken, broken);
    return broken == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool behaviours = argc > 1 && std::strcmp(argv[1], "--device-behaviours") == 0;
    if (behaviours) {
        --argc;
        ++argv;
    }
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "random" && argc >= 3)
        return Random_Runs(std::atol(argv[2]),
                           argc > 3 ? std::strtoull(argv[3], nullptr, 10) : static_cast<uint64_t>(std::time(nullptr)),
                           behaviours);
    if (command == "repeat" && argc == 3) {
        const Drawn drawn = Draw(std::strtoull(argv[2], nullptr, 10), behaviours);
        return Show(drawn.Case, drawn.CleanUs);
    }
    if (command == "show" && argc >= 4) {
        int job = 0;
        while (job < 4 && std::strcmp(JobNames[job], argv[2]) != 0)
            ++job;
        const std::vector<Model_Case> cases = job < 4 ? Fault_Space::Cases(Jobs[job]) : std::vector<Model_Case>{};
        const size_t which = static_cast<size_t>(std::atoi(argv[3]));
        if (which >= cases.size())
            return 2;
        Model_Case test = cases[which];
        std::vector<Link_Fault> faults;
        for (int i = 4; i < argc; ++i) {
            Link_Fault fault;
            if (Parse_Fault(argv[i], fault)) {
                faults.push_back(fault);
            } else if (!Parse_Setting(argv[i], test.Device)) {
                std::fprintf(stderr, "linksim: not a fault or setting: %s\n", argv[i]);
                return 2;
            }
        }
        const int64_t cleanUs = Run_Link_Model(test).ElapsedUs;
        test.Faults = faults;
        return Show(test, cleanUs);
    }
    std::fprintf(stderr, "usage: linksim [--device-behaviours] random RUNS [SEED] | [--device-behaviours] repeat SEED"
                         " | show JOB CASE FAULT|SETTING...\n");
    return 2;
}
