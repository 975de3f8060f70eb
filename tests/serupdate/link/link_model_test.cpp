// The link against the simulated device in simulated time, over every schedule of one fault from
// the wide set and of two faults from the narrower one, at every frame of the transfer, for each
// job on transfers whose neighbouring blocks are equal and on ones whose blocks differ. Each run must
// keep the rules of Run_Link_Model: "OK" only over the right data, "OK" whenever the device kept
// answering and the data is right, and no more time than the faults may cost.

#include "fault_space.h"
#include "link_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <future>

namespace {

struct Proof {
    long Runs = 0;
    long Ok = 0;
    int64_t WorstExtraUs = 0;  // beyond the clean run, per fault
    std::vector<std::string> Broken;
};

void Check(const Model_Case& test, int64_t cleanUs, Proof& proof)
{
    const Model_Result result = Run_Link_Model(test, cleanUs);
    ++proof.Runs;
    proof.Ok += result.Status == "OK";
    if (Device_Keeps_Answering(test.Faults) && !test.Faults.empty() && result.Violation.empty())
        proof.WorstExtraUs = std::max(proof.WorstExtraUs, (result.ElapsedUs - cleanUs) / static_cast<int64_t>(test.Faults.size()));
    if (!result.Violation.empty() && proof.Broken.size() < 20)
        proof.Broken.push_back(Describe(test.Faults) + ": " + result.Violation);
}

bool Applies(Link_Job job, const Link_Fault& fault)
{
    // A spoilt write that the device acknowledges can only be found by reading it back.
    return fault.What != Link_Fault::CorruptWrite || job == Link_Job::WriteAndReadBack;
}

bool Ends_Everything(const Link_Fault& fault)
{
    return fault.What == Link_Fault::StopListening || fault.What == Link_Fault::Vanish;
}

// What a device may do within its description besides the faults of a line: answer twice, reset,
// go quiet, lose answers in bursts.
bool Device_Behaviour_Fault(const Link_Fault& fault)
{
    return fault.What == Link_Fault::Twice || fault.What == Link_Fault::Reset || fault.What == Link_Fault::Quiet
           || fault.Count > 1;
}

// Which schedules a proof tries.
enum class Schedules {
    OneFault,          // every fault of the wide set, alone
    TwoFaults,         // every pair of the narrower set
    OneDeviceFault,    // every fault of the narrower set and of the device's own, alone
    DeviceFaultPairs,  // each of the device's own with each fault of the line up to three frames away
};

bool Pair_Tried(Schedules schedules, const Link_Fault& a, const Link_Fault& b)
{
    if (Ends_Everything(a) || (a.Frame == b.Frame && a.What == b.What))
        return false;
    if (schedules == Schedules::TwoFaults)
        return true;
    return Device_Behaviour_Fault(a) != Device_Behaviour_Fault(b) && std::abs(a.Frame - b.Frame) <= 3;
}

Proof Prove(Link_Job job, Schedules schedules, const Device_Behaviour& device = {})
{
    const bool pairs = schedules == Schedules::TwoFaults || schedules == Schedules::DeviceFaultPairs;
    const bool behaviours = schedules == Schedules::OneDeviceFault || schedules == Schedules::DeviceFaultPairs;
    Proof proof;
    for (Model_Case test : Fault_Space::Cases(job)) {
        test.Device = device;
        const Model_Result clean = Run_Link_Model(test);
        if (!clean.Violation.empty() || (clean.Status != "OK" && Within_Specified_Waits(device))) {
            proof.Broken.push_back("the clean run: " + clean.Status + " " + clean.Violation);
            continue;
        }
        // Frames beyond the clean run's are the confirming reads and repeats that faults bring.
        const int frames = clean.Frames + 4;
        std::vector<Link_Fault> space;
        for (int frame = 0; frame < frames; ++frame)
            for (const Link_Fault& fault : Fault_Space::At(frame, schedules == Schedules::OneFault, behaviours))
                if (Applies(job, fault))
                    space.push_back(fault);
        for (size_t i = 0; i < space.size(); ++i) {
            if (!pairs) {
                test.Faults = {space[i]};
                Check(test, clean.ElapsedUs, proof);
                continue;
            }
            for (size_t j = i + 1; j < space.size(); ++j) {
                if (!Pair_Tried(schedules, space[i], space[j]))
                    continue;
                test.Faults = {space[i], space[j]};
                Check(test, clean.ElapsedUs, proof);
            }
        }
    }
    return proof;
}

const char* Schedules_Name(Schedules schedules)
{
    switch (schedules) {
    case Schedules::OneFault: return "one fault";
    case Schedules::TwoFaults: return "two faults";
    case Schedules::OneDeviceFault: return "one fault of the line or the device";
    case Schedules::DeviceFaultPairs: return "one of the device's and one of the line";
    }
    return "";
}

void Expect_Proven(Link_Job job, Schedules schedules, const Device_Behaviour& device, const std::string& name)
{
    const Proof proof = Prove(job, schedules, device);
    std::printf("%s, %s: %ld schedules, %ld ended OK, worst extra time per fault %lld ms\n", name.c_str(),
                Schedules_Name(schedules), proof.Runs, proof.Ok, static_cast<long long>(proof.WorstExtraUs / 1000));
    EXPECT_GT(proof.Runs, 100);
    for (const std::string& broken : proof.Broken)
        ADD_FAILURE() << name << ": " << broken;
}

struct Job_Name {
    Link_Job Job;
    const char* Name;
};

const Job_Name Jobs[] = {
    {Link_Job::WriteAndReadBack, "write + read-back"},
    {Link_Job::Write, "write only"},
    {Link_Job::Read, "read only"},
    {Link_Job::Identify, "identifier read"},
};

TEST(LinkModel, CleanRunsEndOkNearTheWireTime)
{
    for (const Job_Name& job : Jobs) {
        for (const Model_Case& test : Fault_Space::Cases(job.Job)) {
            const Model_Result result = Run_Link_Model(test);
            EXPECT_EQ(result.Status, "OK") << job.Name;
            EXPECT_EQ(result.Violation, "") << job.Name;
            // When the port opens, the identification block three times alike and the 57-byte read;
            // then one frame a block written and read (a write is read back in every job), but in a
            // run of blocks alike the second read needs the 57-byte read and a read again, and each
            // read after it the 57-byte read before it.
            const bool writes = job.Job == Link_Job::WriteAndReadBack || job.Job == Link_Job::Write;
            const std::vector<uint8_t>& read = writes ? test.File : test.Before;
            const bool alike = std::all_of(read.begin(), read.end(), [&](uint8_t b) { return b == read[0]; });
            const int reads = job.Job == Link_Job::Identify ? 1 : alike ? 1 + 3 + 3 * 2 : 5;
            EXPECT_EQ(result.Frames, 4 + (writes ? 5 : 0) + reads) << job.Name;
        }
    }
}

// The jobs are proven side by side, one thread each.
void Expect_Every_Job_Proven(Schedules schedules, const Device_Behaviour& device = {})
{
    std::vector<std::future<void>> runs;
    for (const Job_Name& job : Jobs)
        runs.push_back(std::async(std::launch::async, [job, schedules, device] {
            Expect_Proven(job.Job, schedules, device, std::string(job.Name) + " (" + Describe(device) + ")");
        }));
    for (auto& run : runs)
        run.get();
}

TEST(LinkModel, EveryScheduleOfOneFaultKeepsTheRules)
{
    Expect_Every_Job_Proven(Schedules::OneFault);
}

TEST(LinkModel, EveryScheduleOfTwoFaultsKeepsTheRules)
{
    Expect_Every_Job_Proven(Schedules::TwoFaults);
}

// Strict, slow at the edge of its waits or beyond them, slow on flash pages, deaf while busy: each
// device with every fault of the line and of its own.
TEST(LinkModel, EveryDeviceBehaviourWithOneFaultKeepsTheRules)
{
    // A device slower than its description may be given up, each of its runs only after the
    // model's limit of simulated time: the random runs (linksim) try it.
    for (const Device_Behaviour& device : Fault_Space::Behaviours())
        if (Within_Specified_Waits(device))
            Expect_Every_Job_Proven(Schedules::OneDeviceFault, device);
}

TEST(LinkModel, EveryAnswerTwiceResetQuietOrBurstNextToAFaultOfTheLineKeepsTheRules)
{
    Expect_Every_Job_Proven(Schedules::DeviceFaultPairs);
}

}  // namespace
