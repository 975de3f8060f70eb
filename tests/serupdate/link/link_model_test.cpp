// The link against the simulated device in simulated time, over every schedule of one fault from
// the wide set and of two faults from the narrower one, at every frame of the transfer, for each
// job on transfers whose neighbouring blocks are equal and on ones whose blocks differ. Each run must
// keep the rules of Run_Link_Model: "OK" only over the right data, "OK" whenever the device kept
// answering and the data is right, and no more time than the faults may cost.

#include "fault_space.h"
#include "link_model.h"

#include <gtest/gtest.h>

#include <algorithm>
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

Proof Prove(Link_Job job, bool pairs)
{
    Proof proof;
    for (Model_Case test : Fault_Space::Cases(job)) {
        const Model_Result clean = Run_Link_Model(test);
        if (clean.Status != "OK" || !clean.Violation.empty()) {
            proof.Broken.push_back("the clean run: " + clean.Status + " " + clean.Violation);
            continue;
        }
        // Frames beyond the clean run's are the confirming reads and repeats that faults bring.
        const int frames = clean.Frames + 4;
        std::vector<Link_Fault> space;
        for (int frame = 0; frame < frames; ++frame)
            for (const Link_Fault& fault : Fault_Space::At(frame, !pairs))
                if (Applies(job, fault))
                    space.push_back(fault);
        for (size_t i = 0; i < space.size(); ++i) {
            if (!pairs) {
                test.Faults = {space[i]};
                Check(test, clean.ElapsedUs, proof);
                continue;
            }
            for (size_t j = i + 1; j < space.size(); ++j) {
                if (Ends_Everything(space[i]) || (space[i].Frame == space[j].Frame && space[i].What == space[j].What))
                    continue;
                test.Faults = {space[i], space[j]};
                Check(test, clean.ElapsedUs, proof);
            }
        }
    }
    return proof;
}

void Expect_Proven(Link_Job job, bool pairs, const char* name)
{
    const Proof proof = Prove(job, pairs);
    std::printf("%s, %s: %ld schedules, %ld ended OK, worst extra time per fault %lld ms\n", name,
                pairs ? "two faults" : "one fault", proof.Runs, proof.Ok,
                static_cast<long long>(proof.WorstExtraUs / 1000));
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
void Expect_Every_Job_Proven(bool pairs)
{
    std::vector<std::future<void>> runs;
    for (const Job_Name& job : Jobs)
        runs.push_back(std::async(std::launch::async, [job, pairs] { Expect_Proven(job.Job, pairs, job.Name); }));
    for (auto& run : runs)
        run.get();
}

TEST(LinkModel, EveryScheduleOfOneFaultKeepsTheRules)
{
    Expect_Every_Job_Proven(false);
}

TEST(LinkModel, EveryScheduleOfTwoFaultsKeepsTheRules)
{
    Expect_Every_Job_Proven(true);
}

}  // namespace
