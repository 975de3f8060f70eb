// The transfer worker's life: abort and return to idle, a port that cannot be had, the trace of
// both threads, an idle worker, and its end.

#include "transfer_worker_fixture.h"

#include "link/link_trace.h"

#include <ctime>
#include <filesystem>

namespace {

uint32_t Address_Of(const std::string& head)
{
    return static_cast<uint32_t>(std::stoul(head.substr(2, 6), nullptr, 16));
}

// Processor time used by this process so far.
std::chrono::milliseconds Cpu_Time()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::milliseconds(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

TEST_F(TransferWorkerTest, AbortLeavesThePartialFileOfWholeBlocks)
{
    device.Ok("delay 5");
    const std::vector<uint8_t> firmware = Pattern(131072, 9);
    device.Write("program", 0x4000, firmware);
    worker->FileName = TempPath("partial.bin");
    ASSERT_EQ(worker->StartRead(0, 0), Start_Result::Started);
    ASSERT_TRUE(Wait_For([&] { return worker->BlockCount >= 3; }, 10s));
    worker->Abort();
    EXPECT_EQ(worker->State, Transfer_State::Idle);
    const int blocks = worker->BlockCount;

    // The worker takes the next request at once. Once it has ended, the step that was in flight
    // at the abort is over too: it must have been discarded, not stored.
    device.Ok("id 88");
    ASSERT_EQ(worker->StartIdentify(), Start_Result::Started);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(worker->DeviceId, 88);
    std::vector<uint8_t> partial = ReadFile(worker->FileName);
    EXPECT_EQ(partial.size() % 128, 0u);
    EXPECT_GE(partial.size(), 3u * 128);
    EXPECT_LE(partial.size(), static_cast<size_t>(blocks) * 128);
    EXPECT_EQ(partial, std::vector<uint8_t>(firmware.begin(), firmware.begin() + static_cast<long>(partial.size())));
}

TEST_F(TransferWorkerTest, AbortEndsAWriteWaitingForItsAcknowledgement)
{
    device.Ok("silent on");
    const std::string log = device.StartLog();
    worker->FileName = WriteFile("bank_A.bin", Pattern(300, 1));
    int64_t size = 0;
    ASSERT_EQ(worker->StartWrite(1, size), Start_Result::Started);
    ASSERT_TRUE(WaitForAWrite(log));  // the block is out: the worker waits for its acknowledgement
    worker->Abort();
    EXPECT_EQ(worker->State, Transfer_State::Idle);
    device.Ok("silent off");
    device.Ok("id 37");
    auto start = Clock::now();
    ASSERT_EQ(worker->StartIdentify(), Start_Result::Started);
    ASSERT_TRUE(WaitIdle());
    EXPECT_LT(Clock::now() - start, 3s);  // not after the 11 s acknowledgement wait
    EXPECT_EQ(worker->DeviceId, 37);
}

TEST_F(TransferWorkerTest, RequestIdleEndsATransferAtTheNextPass)
{
    device.Ok("delay 5");
    const std::string log = device.StartLog();
    worker->FileName = TempPath("idle.bin");
    ASSERT_EQ(worker->StartRead(0, 0), Start_Result::Started);
    ASSERT_TRUE(Wait_For([&] { return worker->BlockCount >= 2; }, 10s));
    worker->RequestIdle();
    ASSERT_TRUE(WaitIdle(5s));
    const int blocks = worker->BlockCount;
    EXPECT_EQ(std::filesystem::file_size(worker->FileName), static_cast<uintmax_t>(blocks) * 128);
    // The step in flight kept its result (its block is the last stored), and no block past the
    // stored ones was asked for.
    const std::vector<std::string> reads = BlockTransfersBeforeAnIdentifierRead(log);
    ASSERT_FALSE(reads.empty());
    for (const std::string& read : reads)
        EXPECT_LT(Address_Of(read), 0x4000u + static_cast<uint32_t>(blocks) * 128) << read;
    EXPECT_EQ(reads.back(), Head(0, 0x4000 + static_cast<uint32_t>(blocks - 1) * 128, 3, 128));

    worker->RequestIdle();  // from idle, too
    ASSERT_TRUE(WaitIdle(5s));
}

TEST(TransferWorker, PortThatCannotOpenFailsEveryStepWithoutBusyLooping)
{
    char folder[] = "/tmp/transfer-worker-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    Transfer_Worker worker(std::string(folder) + "/ttyNONE");
    worker.Start();

    // The worker tries the port before it serves its first request.
    ASSERT_EQ(worker.StartIdentify(), Start_Result::Started);
    ASSERT_TRUE(Wait_Idle(worker));
    EXPECT_EQ(worker.PortOpened, 0);
    EXPECT_FALSE(worker.PortLost);
    EXPECT_TRUE(worker.ErrorFlag);
    EXPECT_EQ(worker.DeviceId, -1);

    ASSERT_EQ(worker.StartErase(), Start_Result::Started);
    ASSERT_TRUE(Wait_Idle(worker));
    EXPECT_TRUE(worker.ErrorFlag);

    // A block transfer keeps retrying, but with pauses: it hardly uses the processor.
    worker.FileName = std::string(folder) + "/read.bin";
    ASSERT_EQ(worker.StartRead(1, 300), Start_Result::Started);
    auto cpuBefore = Cpu_Time();
    std::this_thread::sleep_for(1s);
    auto cpuUsed = Cpu_Time() - cpuBefore;
    EXPECT_EQ(worker.State, Transfer_State::Reading);
    EXPECT_TRUE(worker.ErrorFlag);
    EXPECT_LT(cpuUsed, 300ms);
    worker.Abort();
    EXPECT_EQ(worker.State, Transfer_State::Idle);

    std::filesystem::remove_all(folder);
}

TEST(TransferWorker, PortHeldElsewhereLeavesPortOpenedAtZero)
{
    SimDevice device({"--no-pace"});
    Transfer_Worker first(device.Port());
    first.Start();
    ASSERT_TRUE(Wait_For([&] { return first.PortOpened == 1; }, 10s));
    Transfer_Worker second(device.Port());  // a second "Init" on the same port
    second.Start();
    // The worker tries the port before it serves its first request.
    ASSERT_EQ(second.StartIdentify(), Start_Result::Started);
    ASSERT_TRUE(Wait_Idle(second));
    EXPECT_EQ(second.PortOpened, 0);
    EXPECT_FALSE(second.PortLost);
    EXPECT_EQ(second.DeviceId, -1);

    // The first keeps the port and the device.
    ASSERT_EQ(first.StartIdentify(), Start_Result::Started);
    ASSERT_TRUE(Wait_Idle(first));
    EXPECT_EQ(first.DeviceId, 0);
    EXPECT_FALSE(first.ErrorFlag);
}

// The worker traces from its own thread while the caller's requests and abort trace from another.
TEST(TransferWorker, TraceFollowsTheRequestsOfBothThreads)
{
    SimDevice device({"--no-pace", "--delay", "1"});
    const std::string tracePath = device.TempFolder() + "/trace.txt";
    {
        LinkTrace trace(tracePath);
        Transfer_Worker worker(device.Port(), &trace);
        worker.Start();
        ASSERT_TRUE(Wait_For([&] { return worker.PortOpened == 1; }, 10s));
        worker.FileName = device.TempFolder() + "/image.bin";
        std::ofstream(worker.FileName, std::ios::binary).write("0123456789", 10);
        int64_t size = 0;
        ASSERT_EQ(worker.StartWrite(1, size), Start_Result::Started);
        ASSERT_TRUE(Wait_Idle(worker));
        worker.FileName = device.TempFolder() + "/area.bin";
        ASSERT_EQ(worker.StartRead(0, 0), Start_Result::Started);
        ASSERT_TRUE(Wait_For([&] { return worker.BlockCount >= 2; }, 10s));
        worker.Abort();
    }
    std::ifstream in(tracePath);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* event : {"request write: memory 00, 024000 to 024009", "send 000240000200803031323334...",
                              "ack 02:O.K.\\r (8 bytes, O.K.)", "write ends: 1 blocks, no step failed",
                              "request read: memory 00, 004000 to 023FFF", "abort: the read ends after"})
        EXPECT_NE(text.find(event), std::string::npos) << event;
}

TEST(TransferWorker, IdleWorkerSleeps)
{
    SimDevice device({"--no-pace"});
    Transfer_Worker worker(device.Port());
    worker.Start();
    ASSERT_TRUE(Wait_For([&] { return worker.PortOpened == 1; }, 10s));
    auto cpuBefore = Cpu_Time();
    std::this_thread::sleep_for(1s);
    EXPECT_LT(Cpu_Time() - cpuBefore, 200ms);
}

TEST(TransferWorker, DestroyingTheWorkerEndsARunningRequest)
{
    SimDevice device({"--no-pace", "--silent"});
    const std::string log = device.StartLog();
    auto worker = std::make_unique<Transfer_Worker>(device.Port());
    worker->Start();
    worker->FileName = device.TempFolder() + "/bank_A.bin";
    std::ofstream(worker->FileName) << std::string(300, 'x');
    int64_t size = 0;
    ASSERT_EQ(worker->StartWrite(1, size), Start_Result::Started);
    // The device has been asked: the worker waits for an answer that never comes.
    ASSERT_TRUE(Wait_For([&] { return !SimDevice::LogLines(log).empty(); }, 10s));
    auto start = Clock::now();
    worker.reset();
    EXPECT_LT(Clock::now() - start, 3s);
}

}  // namespace
