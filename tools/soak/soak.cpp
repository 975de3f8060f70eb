// soak RUNS [SEED [RUN]]: runs RUNS updates in a row by the real serupdate program against the
// simulated device at wire speed, each with faults drawn from its own seed, and checks every status
// line "OK" against the device memory. Prints the figures at the end; the exit status is non-zero
// when a run reported "OK" with wrong data, hung, or crashed. With RUN, only that run is repeated.
// serupdate and simdevice are taken from the folder of this program.

#include "run_check.h"
#include "sim_device.h"
#include "soak_plan.h"
#include "updater_run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// Sums over all runs, filled by Soak_Run, Line_Events and main. A run that throws before its
// verdict adds to DriverErrors but not to Runs, though its faults may already be counted.
struct Totals {
    int Runs = 0;
    std::map<std::string, int> Faults;
    int ReportedOk = 0;
    std::map<std::string, int> Failed;  // by the first line not "OK"
    int OkWithWrongData = 0;
    int Hangs = 0;
    int Crashes = 0;
    int DriverErrors = 0;
    double ProcessorSeconds = 0;
    long Blocks = 0;
};

void Write_File(const fs::path& path, const Bytes& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives empty bytes, so a read-only run that made no file is judged
// as one holding 0 bytes.
Bytes Read_File(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Injects the run's silent spell or disappearance at its time.
class Line_Events {
public:
    // Keeps references only, so the plan, the device and the totals must outlive this object.
    Line_Events(const Run_Plan& plan, SimDevice& device, Totals& totals)
        : Plan(plan)
        , Device(device)
        , Counted(totals)
    {
    }

    // Meant to be called again and again with the time since the updater started; each call sends
    // at most one command. With EventAfterMs 2000 and SilenceMs 500, the first call at or after
    // 2000 silences the device and the first later call at or after 2500 lets it answer again. The
    // end is counted from the planned time, so a late start shortens the silence.
    void At(int elapsedMs)
    {
        if (Plan.Event == Line_Event::None || Done || elapsedMs < Plan.EventAfterMs)
            return;
        if (Plan.Event == Line_Event::Vanish) {
            Device.Ok("vanish");
            ++Counted.Faults["vanish"];
            Done = true;
        } else if (!Silent) {
            Device.Ok("silent on");
            ++Counted.Faults["silent"];
            Silent = true;
        } else if (elapsedMs >= Plan.EventAfterMs + Plan.SilenceMs) {
            Device.Ok("silent off");
            Done = true;
        }
    }

private:
    const Run_Plan& Plan;
    SimDevice& Device;
    Totals& Counted;
    bool Silent = false;
    bool Done = false;
};

std::vector<std::string> Updater_Arguments(const Run_Plan& plan, const std::string& port, const fs::path& folder)
{
    std::vector<std::string> arguments{port};
    // Operations holds two-character codes with one character between them, hence the step of 3: a
    // five-character text gives codes at 0 and 3.
    for (size_t begin = 0; begin < plan.Operations.size(); begin += 3)
        arguments.push_back(plan.Operations.substr(begin, 2));
    arguments.push_back((folder / "MASTER").string() + "/");
    arguments.push_back((folder / "PROJECTS/demo/bin/bank_A.bin").string());
    arguments.push_back(std::to_string(plan.HardwareType));
    return arguments;
}

void Report_Problem(const char* what, const Run_Plan& plan, const Updater_Result& result, const fs::path& folder)
{
    std::printf("  %s in %s\n", what, plan.Describe().c_str());
    for (const std::string& line : result.Lines)
        std::printf("    | %s\n", line.c_str());
    // Draw_Plan needs just the seed and the run number to draw this plan again. Given a run
    // number, main ignores the count, so the 1 only fills its position.
    std::printf("    repeat: scripts/soak.sh 1 %llu %d; files kept in %s\n",
                static_cast<unsigned long long>(plan.Seed), plan.Run, folder.c_str());
}

// Carries one plan through: lays out the files, prepares a new device, runs the updater while
// events strike, then reads the device back and judges the result. The folder is deleted at the
// end unless the run had wrong data, hung or crashed; an exception on the way leaves it in place
// too.
void Soak_Run(const Run_Plan& plan, const std::string& binDir, const fs::path& folder, Totals& totals)
{
    for (const Firmware_File& file : plan.Firmware)
        Write_File(folder / "MASTER" / file.Name, file.Content);
    const fs::path projectFile = folder / "PROJECTS/demo/bin/bank_A.bin";
    // Only the folder is made for a read-only run, so that a project file found afterwards must
    // come from the updater.
    if (plan.ReadOnly())
        fs::create_directories(projectFile.parent_path());
    else
        Write_File(projectFile, plan.Project);
    // Counts the faults planned for the run, whether or not the updater gets far enough to meet
    // them.
    for (const Armed_Fault& fault : plan.Faults)
        ++totals.Faults[fault.Kind];

    // A device fresh from the box for every run, holding an earlier firmware and configuration.
    SimDevice device({"--id", std::to_string(plan.DeviceId)});
    // The old contents let an "OK" without any write be noticed, wherever old and new bytes
    // differ.
    device.Write("program", Program_Area, plan.OldProgram);
    device.Write("program", Project_Area, plan.OldProject);
    for (const Armed_Fault& fault : plan.Faults)
        device.Ok(fault.Command);

    Line_Events events(plan, device, totals);
    // The callback passes the elapsed time to events while the updater runs, which is the only way
    // a silence or disappearance gets triggered.
    const Updater_Result result
        = Run_Updater(binDir + "/serupdate", Updater_Arguments(plan, device.Port(), folder),
                      (folder / "serupdate-errors.txt").string(), plan.BoundMs(), [&](int ms) { events.At(ms); });

    Device_Truth truth;
    // Reads exactly as many bytes as the chosen firmware has, since Check_Run compares no more
    // than that.
    truth.Program = device.Read("program", Program_Area, static_cast<uint32_t>(plan.Chosen().size()));
    truth.Project = device.Read("program", Project_Area, Project_Image_Length);
    truth.Area = device.Read("program", Project_Area, Project_Area_Read);
    if (plan.ReadOnly())
        truth.ReadFile = Read_File(projectFile);
    const SimDevice::Stats served = device.Counted();

    const Run_Verdict verdict = Check_Run(plan, result.Lines, truth);
    ++totals.Runs;
    totals.ProcessorSeconds += result.ProcessorSeconds;
    totals.Blocks += served.Writes + served.Reads;
    if (verdict.ReportedOk)
        ++totals.ReportedOk;
    else
        ++totals.Failed[result.Hung ? "hung" : verdict.FailedLine];

    std::string ending;
    for (const std::string& line : result.Lines)
        ending += (ending.empty() ? "" : " | ") + line;
    std::printf("%s -> %s (%.1f s)\n", plan.Describe().c_str(), ending.c_str(), result.WallSeconds);

    bool keep = false;
    if (!verdict.WrongData.empty()) {
        ++totals.OkWithWrongData;
        for (const std::string& wrong : verdict.WrongData)
            std::printf("  OK WITH WRONG DATA: %s\n", wrong.c_str());
        Report_Problem("\"OK\" with wrong data", plan, result, folder);
        keep = true;
    }
    if (result.Hung) {
        ++totals.Hangs;
        Report_Problem(("HANG (killed after " + std::to_string(plan.BoundMs() / 1000) + " s)").c_str(), plan, result,
                       folder);
        // A hung updater was killed, so the signal it may have ended with is not counted as a
        // crash as well.
        keep = true;
    } else if (result.Signal != 0) {
        ++totals.Crashes;
        Report_Problem(("CRASH (signal " + std::to_string(result.Signal) + ")").c_str(), plan, result, folder);
        keep = true;
    }
    // Output to a file or pipe is buffered in blocks; flushing shows each run's lines as soon as
    // it ends.
    std::fflush(stdout);
    if (!keep)
        fs::remove_all(folder);
}

void Print_Totals(const Totals& totals, uint64_t seed, double wallSeconds)
{
    std::printf("\nsoak: seed %llu\n", static_cast<unsigned long long>(seed));
    std::printf("runs: %d\n", totals.Runs);
    std::printf("faults injected by kind:");
    // Going through the known kinds rather than the map also prints those that never occurred,
    // with a 0.
    for (const std::string& kind : Fault_Kinds()) {
        const auto found = totals.Faults.find(kind);
        std::printf(" %s %d", kind.c_str(), found == totals.Faults.end() ? 0 : found->second);
    }
    std::printf("\nruns reported \"OK\": %d\n", totals.ReportedOk);
    int failed = 0;
    for (const auto& [line, count] : totals.Failed)
        failed += count;
    std::printf("runs reported as failed: %d\n", failed);
    for (const auto& [line, count] : totals.Failed)
        std::printf("  %s: %d\n", line.c_str(), count);
    std::printf("runs reported \"OK\" whose device memory differs (must be 0): %d\n", totals.OkWithWrongData);
    std::printf("hangs (must be 0): %d\n", totals.Hangs);
    std::printf("crashes: %d\n", totals.Crashes);
    if (totals.DriverErrors > 0)
        std::printf("runs the driver could not finish: %d\n", totals.DriverErrors);
    // For example, 1.5 s over 3000 blocks prints 0.500 ms; with no blocks the guard prints 0
    // instead of dividing by zero.
    std::printf("serupdate processor time per transferred block: %.3f ms (%.1f s over %ld blocks)\n",
                totals.Blocks > 0 ? 1000.0 * totals.ProcessorSeconds / static_cast<double>(totals.Blocks) : 0.0,
                totals.ProcessorSeconds, totals.Blocks);
    std::printf("total wall time: %.0f s\n", wallSeconds);
}

// Accepts a decimal number only if it fills the whole text: "12" passes, "12x" and "" do not. The
// value is overwritten even on failure.
bool Parse_Number(const char* text, unsigned long long& value)
{
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return *text != '\0' && *end == '\0';
}

}  // namespace

int main(int argc, char** argv)
{
    // Without a seed argument each soak draws a new one, which is printed at the start and the end
    // so that it can be repeated.
    unsigned long long runs = 300, seed = std::random_device()(), only = 0;
    const bool onlyOne = argc > 3;
    if (argc > 4 || (argc > 1 && !Parse_Number(argv[1], runs)) || (argc > 2 && !Parse_Number(argv[2], seed))
        || (onlyOne && !Parse_Number(argv[3], only))) {
        std::fprintf(stderr, "usage: soak [RUNS [SEED [RUN]]]\n");
        return 2;
    }
    const std::string binDir = fs::read_symlink("/proc/self/exe").parent_path().string();
    ::setenv("BIN_DIR", binDir.c_str(), 1);  // where the simulated device is started from
    // Has to be a writable array, because mkdtemp replaces the X characters in place.
    char rootTemplate[] = "/tmp/soak-XXXXXX";
    if (!::mkdtemp(rootTemplate)) {
        std::perror("soak: temporary folder");
        return 2;
    }
    const fs::path root = rootTemplate;

    std::printf("soak: %llu runs, seed %llu\n", onlyOne ? 1ULL : runs, seed);
    const auto start = std::chrono::steady_clock::now();
    Totals totals;
    // A single run keeps its own number: with seed 42 and run 17 the loop covers just 17, so the
    // plan is the one a full soak would draw there.
    for (unsigned long long run = onlyOne ? only : 0; run < (onlyOne ? only + 1 : runs); ++run) {
        const Run_Plan plan = Draw_Plan(seed, static_cast<int>(run));
        try {
            Soak_Run(plan, binDir, root / ("run-" + std::to_string(run)), totals);
        } catch (const std::exception& problem) {
            ++totals.DriverErrors;
            std::printf("%s -> driver error: %s\n", plan.Describe().c_str(), problem.what());
        }
    }
    Print_Totals(totals, seed, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::error_code ignored;
    fs::remove(root, ignored);  // only when no run's files were kept

    // Updates that the updater itself reported as failed do not affect the exit status, but driver
    // errors do, as their runs may have gone unchecked.
    const bool failed = totals.OkWithWrongData > 0 || totals.Hangs > 0 || totals.Crashes > 0 || totals.DriverErrors > 0;
    return failed ? 1 : 0;
}
