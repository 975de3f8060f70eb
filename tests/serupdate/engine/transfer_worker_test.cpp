// The transfer worker on the simulated device: transfers, the identifier, faults, abort and idle.

#include "engine/transfer_worker.h"
#include "link/link_trace.h"

#include "sim_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::vector<uint8_t> Pattern(size_t length, int seed)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>((i * 13 + seed) ^ (i >> 7));
    return bytes;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> first, const std::vector<uint8_t>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The head of a request as the device logs it: selector, address, command, byte count.
std::string Head(int selector, uint32_t address, int command, int count)
{
    char head[16];
    std::snprintf(head, sizeof head, "%02X%06X%02X%04X", static_cast<unsigned>(selector), address,
                  static_cast<unsigned>(command), static_cast<unsigned>(count));
    return head;
}

uint32_t Address_Of(const std::string& head)
{
    return static_cast<uint32_t>(std::stoul(head.substr(2, 6), nullptr, 16));
}

// The requests that carry or ask for a whole block (writes and 128-byte reads), or only those of
// one command ("02" write, "03" read).
std::vector<std::string> Block_Transfers(const std::vector<std::string>& requests, const std::string& command = "")
{
    std::vector<std::string> transfers;
    for (const std::string& head : requests) {
        const std::string kind = head.substr(8, 2);
        if ((kind == "02" || (kind == "03" && head.substr(10, 4) == "0080")) && (command.empty() || kind == command))
            transfers.push_back(head);
    }
    return transfers;
}

// Processor time used by this process so far.
std::chrono::milliseconds Cpu_Time()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::milliseconds(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

template <class Condition>
bool Wait_For(Condition condition, std::chrono::milliseconds within)
{
    auto deadline = Clock::now() + within;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Waits until the worker's request has ended; false if it is still running after `within`.
bool Wait_Idle(const Transfer_Worker& worker, std::chrono::milliseconds within = 60s)
{
    return Wait_For([&] { return worker.State.load(std::memory_order_acquire) == 0; }, within);
}

class TransferWorkerTest : public ::testing::Test {
protected:
    explicit TransferWorkerTest(std::vector<std::string> options = {"--no-pace", "--delay", "0"}) : device(std::move(options))
    {
        worker = std::make_unique<Transfer_Worker>(device.Port());
        worker->Start();
        Wait_For([&] { return worker->PortOpened == 1; }, 10s);
        EXPECT_EQ(worker->PortOpened, 1);
        // The worker finds its step with the device once the port is open; a first request is
        // served after that, so the requests a test logs are all its own.
        EXPECT_EQ(worker->StartIdentify(), 1);
        EXPECT_TRUE(WaitIdle());
    }

    std::string TempPath(const std::string& name) const { return device.TempFolder() + "/" + name; }

    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::string path = TempPath(name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    static std::vector<uint8_t> ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    bool WaitIdle(std::chrono::milliseconds within = 60s) { return Wait_Idle(*worker, within); }

    // Heads of the requests the device saw: selector, address, command, count.
    std::vector<std::string> Requests(const std::string& log) { return SimDevice::LogLines(log); }

    // Runs an identifier read to its end and returns the block transfers the device saw before
    // it. The device serves requests in turn, so once that read has its answer, whatever the worker
    // sent earlier is in the log.
    std::vector<std::string> BlockTransfersBeforeAnIdentifierRead(const std::string& log)
    {
        EXPECT_EQ(worker->StartIdentify(), 1);
        EXPECT_TRUE(WaitIdle());
        std::vector<std::string> requests = Requests(log);
        const auto identify = std::find(requests.begin(), requests.end(), Head(0, 0x3F000, 3, 128));
        if (identify == requests.end())
            ADD_FAILURE() << "the identifier read did not reach the device";
        return Block_Transfers({requests.begin(), identify});
    }

    // Waits until the device has seen a write request.
    bool WaitForAWrite(const std::string& log)
    {
        return Wait_For([&] { return !Block_Transfers(Requests(log), "02").empty(); }, 10s);
    }

    SimDevice device;
    std::unique_ptr<Transfer_Worker> worker;
};

TEST_F(TransferWorkerTest, ConfigurationImageGoesOutAsThreePaddedBlocks)
{
    const std::vector<uint8_t> image = Pattern(300, 1);
    worker->FileName = WriteFile("bank_A.bin", image);
    const std::string log = device.StartLog();
    int64_t size = 0;
    ASSERT_EQ(worker->StartWrite(1, size), 1);
    EXPECT_EQ(size, 300);
    ASSERT_TRUE(WaitIdle());

    EXPECT_EQ(Requests(log), (std::vector<std::string>{"00024000020080", "00024080020080", "00024100020080"}));
    EXPECT_EQ(device.Read("program", 0x24000, 384), Concat(image, std::vector<uint8_t>(84, 0)));
    EXPECT_EQ(worker->BlockCount, 3);
    EXPECT_FALSE(worker->ErrorFlag);
    EXPECT_EQ(worker->StartAddress, 0x24000u);
    EXPECT_EQ(worker->LastAddress, 0x2412Bu);
    EXPECT_EQ(worker->Address, 0x24180u);
    EXPECT_EQ(worker->Progress(), 100);

    // Reading 300 bytes back stores the same three whole blocks.
    worker->FileName = TempPath("readback.b79");
    ASSERT_EQ(worker->StartRead(1, 300), 1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ReadFile(worker->FileName), Concat(image, std::vector<uint8_t>(84, 0)));
    EXPECT_EQ(worker->BlockCount, 3);
    EXPECT_EQ(Requests(log).back(), "00024100030080");
}

TEST_F(TransferWorkerTest, FullFirmwareImageFillsTheProgramAreaAndReadsBackWhole)
{
    const std::vector<uint8_t> firmware = Pattern(131072, 7);
    worker->FileName = WriteFile("fw_rpm.sim", firmware);
    const std::string log = device.StartLog();
    int64_t size = 0;
    ASSERT_EQ(worker->StartWrite(0, size), 1);
    EXPECT_EQ(size, 131072);
    ASSERT_TRUE(WaitIdle());
    std::vector<std::string> requests = Requests(log);
    ASSERT_EQ(requests.size(), 1024u);
    EXPECT_EQ(requests.front(), "00004000020080");
    EXPECT_EQ(requests.back(), "00023F80020080");  // and nothing at 0x24000
    EXPECT_EQ(worker->BlockCount, 1024);
    EXPECT_EQ(device.Read("program", 0x4000, 131072), firmware);
    EXPECT_EQ(device.Read("program", 0x24000, 128), std::vector<uint8_t>(128, 0xFF));

    // Length 0 reads the whole area.
    worker->FileName = TempPath("whole.bin");
    ASSERT_EQ(worker->StartRead(0, 0), 1);
    EXPECT_EQ(worker->LastAddress, 0x23FFFu);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(worker->BlockCount, 1024);
    EXPECT_EQ(ReadFile(worker->FileName), firmware);
    EXPECT_FALSE(worker->ErrorFlag);
}

// The transfer ends with the block that holds the file's last byte, wherever that byte falls in
// its block: a write sends it padded with zeros, a read stores it whole.
TEST_F(TransferWorkerTest, TransferEndsWithTheBlockThatHoldsTheLastByte)
{
    constexpr uint32_t Area = 0x24000;  // the project area, 16384 bytes
    constexpr size_t Area_Size = 16384;
    for (size_t length : {size_t{1}, size_t{127}, size_t{128}, size_t{129}, size_t{255}, size_t{256}, size_t{257},
                          size_t{128 * 3 + 1}, Area_Size - 128 + 1, Area_Size - 1, Area_Size}) {
        SCOPED_TRACE("file of " + std::to_string(length) + " bytes");
        const size_t blocks = (length + 127) / 128;
        const std::vector<uint8_t> image = Pattern(length, static_cast<int>(length));
        device.Write("program", Area, std::vector<uint8_t>(Area_Size, 0xFF));
        worker->FileName = WriteFile("image.bin", image);
        int64_t size = 0;
        ASSERT_EQ(worker->StartWrite(1, size), 1);
        ASSERT_TRUE(WaitIdle());
        EXPECT_FALSE(worker->ErrorFlag);
        EXPECT_EQ(worker->BlockCount, static_cast<int>(blocks));
        const std::vector<uint8_t> memory = device.Read("program", Area, Area_Size);
        ASSERT_EQ(memory.size(), Area_Size);
        const std::vector<uint8_t> written(memory.begin(), memory.begin() + static_cast<long>(length));
        EXPECT_EQ(written, image);
        const std::vector<uint8_t> padding(memory.begin() + static_cast<long>(length),
                                           memory.begin() + static_cast<long>(blocks * 128));
        EXPECT_EQ(padding, std::vector<uint8_t>(blocks * 128 - length, 0));
        const std::vector<uint8_t> beyond(memory.begin() + static_cast<long>(blocks * 128), memory.end());
        EXPECT_EQ(beyond, std::vector<uint8_t>(Area_Size - blocks * 128, 0xFF));

        // Reading the same length back from an area full of other bytes.
        const std::vector<uint8_t> area = Pattern(Area_Size, static_cast<int>(length) + 1);
        device.Write("program", Area, area);
        worker->FileName = TempPath("readback.bin");
        ASSERT_EQ(worker->StartRead(1, static_cast<int64_t>(length)), 1);
        ASSERT_TRUE(WaitIdle());
        EXPECT_FALSE(worker->ErrorFlag);
        EXPECT_EQ(worker->BlockCount, static_cast<int>(blocks));
        EXPECT_EQ(ReadFile(worker->FileName),
                  std::vector<uint8_t>(area.begin(), area.begin() + static_cast<long>(blocks * 128)));
    }
}

TEST_F(TransferWorkerTest, FileLargerThanItsAreaIsRefusedAndNothingIsSent)
{
    const std::string log = device.StartLog();
    int64_t size = -7;
    worker->FileName = WriteFile("too_big.sim", Pattern(131073, 1));
    EXPECT_EQ(worker->StartWrite(0, size), -2);
    worker->FileName = WriteFile("too_big_project.bin", Pattern(16385, 1));
    EXPECT_EQ(worker->StartWrite(1, size), -2);
    worker->FileName = WriteFile("too_big_var.bin", Pattern(65537, 1));
    EXPECT_EQ(worker->StartExtWrite(1, size), -2);
    EXPECT_EQ(size, -7);
    EXPECT_EQ(worker->State, 0);
    EXPECT_TRUE(BlockTransfersBeforeAnIdentifierRead(log).empty());

    // Exactly the area's size is fine.
    worker->FileName = WriteFile("project.bin", Pattern(16384, 2));
    EXPECT_EQ(worker->StartWrite(1, size), 1);
    EXPECT_EQ(size, 16384);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(worker->BlockCount, 128);
}

TEST_F(TransferWorkerTest, FileProblemsAndUnknownAreasAnswerMinusTwo)
{
    int64_t size = 0;
    worker->FileName = TempPath("missing.sim");
    EXPECT_EQ(worker->StartWrite(0, size), -2);
    worker->FileName = device.TempFolder();  // a folder is no image
    EXPECT_EQ(worker->StartWrite(0, size), -2);
    worker->FileName = TempPath("pipe");  // nor is a named pipe, and it must not stall the start
    ASSERT_EQ(::mkfifo(worker->FileName.c_str(), 0600), 0);
    EXPECT_EQ(worker->StartWrite(0, size), -2);
    EXPECT_EQ(worker->StartRead(1, 300), -2);
    worker->FileName = TempPath("no/such/folder/read.bin");
    EXPECT_EQ(worker->StartRead(1, 300), -2);
    worker->FileName = TempPath("area.bin");
    EXPECT_EQ(worker->StartRead(3, 0), -2);
    EXPECT_EQ(worker->StartExtRead(2, 0), -2);
    EXPECT_FALSE(std::filesystem::exists(worker->FileName));  // an unknown area creates no file
    EXPECT_EQ(worker->State, 0);
}

TEST_F(TransferWorkerTest, EmptyFileEndsAtOnceWithoutSending)
{
    const std::string log = device.StartLog();
    worker->FileName = WriteFile("empty.bin", {});
    int64_t size = -1;
    ASSERT_EQ(worker->StartExtWrite(0, size), 1);  // external area 0 starts at address 0
    EXPECT_EQ(size, 0);
    ASSERT_TRUE(WaitIdle(5s));
    EXPECT_EQ(worker->BlockCount, 0);
    EXPECT_EQ(worker->Progress(), 0);
    EXPECT_TRUE(BlockTransfersBeforeAnIdentifierRead(log).empty());
}

TEST_F(TransferWorkerTest, StartWhileBusyIsRefusedAndTheTransferGoesOn)
{
    device.Ok("delay 3");
    const std::vector<uint8_t> image = Pattern(4096, 3);
    worker->FileName = WriteFile("project.bin", image);
    int64_t size = 0;
    ASSERT_EQ(worker->StartWrite(1, size), 1);
    ASSERT_EQ(worker->State, 6);

    const std::string other = TempPath("other.bin");
    worker->FileName = other;
    const int32_t identifier = worker->DeviceId;
    int64_t otherSize = -5;
    EXPECT_EQ(worker->StartRead(0, 0), -1);
    EXPECT_EQ(worker->StartExtRead(0, 0), -1);
    EXPECT_EQ(worker->StartWrite(0, otherSize), -1);
    EXPECT_EQ(worker->StartErase(), -1);
    EXPECT_EQ(worker->StartIdentify(), -1);
    EXPECT_EQ(worker->StartTestRequest(), -1);
    EXPECT_EQ(otherSize, -5);
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_EQ(worker->StartAddress, 0x24000u);
    EXPECT_EQ(worker->DeviceId, identifier);

    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(worker->BlockCount, 32);
    EXPECT_FALSE(worker->ErrorFlag);
    EXPECT_EQ(device.Read("program", 0x24000, 4096), image);
}

TEST_F(TransferWorkerTest, IdentifierComesFromTheIdentificationBlock)
{
    device.Ok("delay 200");  // the answer takes long enough for the pending value to be seen
    for (int id : {37, 88, 0, 0x12345678}) {
        device.Ok("id " + std::to_string(id));
        ASSERT_EQ(worker->StartIdentify(), 1);
        EXPECT_EQ(worker->DeviceId, -1);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(worker->DeviceId, id);
        EXPECT_FALSE(worker->ErrorFlag);
    }
}

// A device that does not answer may only be slow: its identifier stays unknown, never 0, which
// would choose a firmware for it.
TEST_F(TransferWorkerTest, IdentifierReadWithoutAnswerLeavesTheIdentifierUnknown)
{
    device.Ok("id 37");
    device.Ok("silent on");
    auto start = Clock::now();
    ASSERT_EQ(worker->StartIdentify(), 1);
    ASSERT_TRUE(WaitIdle());
    auto took = Clock::now() - start;
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 10s);
    EXPECT_EQ(worker->DeviceId, -1);
    EXPECT_EQ(worker->IdAnswer, IdentityAnswer::None);
    EXPECT_TRUE(worker->ErrorFlag);
}

// An identifier reply lost on the way, from a device that goes on answering, is asked for again.
TEST_F(TransferWorkerTest, LostIdentifierReplyIsAskedForAgain)
{
    device.Ok("id 88");
    device.Ok("fault lose 1");
    ASSERT_EQ(worker->StartIdentify(), 1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(worker->DeviceId, 88);
    EXPECT_EQ(worker->IdAnswer, IdentityAnswer::Valid);
    EXPECT_TRUE(worker->ErrorFlag);
}

TEST_F(TransferWorkerTest, IdentifierCountsOnlyFromAReplyThatPassesItsChecksum)
{
    device.Ok("id 37");
    const std::string log = device.StartLog();
    device.Ok("fault corrupt 1");  // one spoilt reply is asked for again
    ASSERT_EQ(worker->StartIdentify(), 1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(worker->DeviceId, 37);
    EXPECT_EQ(worker->IdAnswer, IdentityAnswer::Valid);
    EXPECT_TRUE(worker->ErrorFlag);
    // The spoilt read, the read again, and (the spoilt reply may have left a piece behind) one more
    // that agrees with it.
    EXPECT_EQ(Requests(log).size(), 3u);
    const size_t before = Requests(log).size();

    // Replies that never pass leave the identifier unknown once the read's time is spent.
    device.Ok("fault corrupt 100000");
    const auto start = Clock::now();
    ASSERT_EQ(worker->StartIdentify(), 1);
    ASSERT_TRUE(WaitIdle());
    const auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::microseconds(Identify_Tries::LeastUs));
    EXPECT_LT(took, std::chrono::microseconds(Identify_Tries::LeastUs) + 1500ms);
    EXPECT_EQ(worker->DeviceId, -1);
    EXPECT_EQ(worker->IdAnswer, IdentityAnswer::Unusable);
    EXPECT_TRUE(worker->ErrorFlag);
    EXPECT_GT(Requests(log).size() - before, 1u);
    device.Ok("fault clear");
}

TEST_F(TransferWorkerTest, LostAndCorruptedAnswersAreRetriedUntilTheDataArriveIntact)
{
    const std::vector<uint8_t> image = Pattern(1024, 5);
    const std::string log = device.StartLog();
    worker->FileName = WriteFile("image.bin", image);
    device.Ok("fault corrupt 2");  // the first two acknowledgements lack "O.K."
    int64_t size = 0;
    ASSERT_EQ(worker->StartExtWrite(1, size), 1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(worker->ErrorFlag);
    EXPECT_EQ(worker->BlockCount, 8);
    EXPECT_EQ(device.Read("external", 0x10000, 1024), image);
    // The first block three times, with the same data; nothing else: a write is proven by the
    // read-back, never by reads of the link's own.
    EXPECT_EQ(Requests(log), (std::vector<std::string>{"01010000020080", "01010000020080", "01010000020080",
                                                       "01010080020080", "01010100020080", "01010180020080",
                                                       "01010200020080", "01010280020080", "01010300020080",
                                                       "01010380020080"}));

    device.Ok("fault lose 1");
    device.Ok("fault corrupt 1");
    device.Ok("fault split 1 40");
    device.Ok("fault late 1 700");
    worker->FileName = TempPath("readback.bin");
    ASSERT_EQ(worker->StartExtRead(1, 1024), 1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(worker->ErrorFlag);
    EXPECT_EQ(worker->BlockCount, 8);
    EXPECT_EQ(ReadFile(worker->FileName), image);
}

class PacedTransferWorkerTest : public TransferWorkerTest {
protected:
    PacedTransferWorkerTest() : TransferWorkerTest({"--delay", "10"}) {}
};

// A reply that comes after its wait on a paced line: the block is asked for again, and
// neither the late reply nor the answer behind it shifts the blocks in the file.
TEST_F(PacedTransferWorkerTest, LateReplyOnABlockLeavesTheFileIntact)
{
    const std::vector<uint8_t> area = Pattern(1024, 12);
    device.Write("external", 0x10000, area);
    device.Ok("fault late 1 600 3");  // the reply to the fourth block
    worker->FileName = TempPath("late.bin");
    ASSERT_EQ(worker->StartExtRead(1, 1024), 1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(worker->ErrorFlag);
    EXPECT_EQ(worker->BlockCount, 8);
    EXPECT_EQ(ReadFile(worker->FileName), area);
}

TEST_F(TransferWorkerTest, CorruptedWriteShowsOnlyInTheReadBack)
{
    const std::vector<uint8_t> image = Pattern(300, 2);
    worker->FileName = WriteFile("bank_A.bin", image);
    device.Ok("fault corrupt-write 1");
    int64_t size = 0;
    ASSERT_EQ(worker->StartWrite(1, size), 1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(worker->ErrorFlag);
    worker->FileName = TempPath("readback.b79");
    ASSERT_EQ(worker->StartRead(1, 300), 1);
    ASSERT_TRUE(WaitIdle());
    std::vector<uint8_t> back = ReadFile(worker->FileName);
    ASSERT_EQ(back.size(), 384u);
    EXPECT_NE(std::vector<uint8_t>(back.begin(), back.begin() + 300), image);
}

TEST_F(TransferWorkerTest, VanishedDeviceEndsTheRequestWithThePortLost)
{
    device.Ok("delay 5");
    worker->FileName = TempPath("whole.bin");
    ASSERT_EQ(worker->StartRead(0, 0), 1);
    ASSERT_TRUE(Wait_For([&] { return worker->BlockCount >= 3; }, 10s));
    device.Ok("vanish");
    ASSERT_TRUE(WaitIdle(10s));
    EXPECT_TRUE(worker->PortLost);
    EXPECT_TRUE(worker->ErrorFlag);
    EXPECT_EQ(worker->PortOpened, 0);
    EXPECT_LT(worker->BlockCount, 1024);
    EXPECT_EQ(std::filesystem::file_size(worker->FileName) % 128, 0u);

    // Later requests end at once the same way.
    int64_t size = 0;
    worker->FileName = WriteFile("bank_A.bin", Pattern(300, 1));
    ASSERT_EQ(worker->StartWrite(1, size), 1);
    ASSERT_TRUE(WaitIdle(5s));
    EXPECT_TRUE(worker->ErrorFlag);
    EXPECT_EQ(worker->BlockCount, 0);
    ASSERT_EQ(worker->StartIdentify(), 1);
    ASSERT_TRUE(WaitIdle(5s));
    EXPECT_EQ(worker->DeviceId, -1);
}

TEST_F(TransferWorkerTest, VanishedDeviceDuringAWriteEndsItToo)
{
    device.Ok("silent on");  // the write waits for its acknowledgement when the device goes
    const std::string log = device.StartLog();
    worker->FileName = WriteFile("bank_A.bin", Pattern(300, 1));
    int64_t size = 0;
    ASSERT_EQ(worker->StartWrite(1, size), 1);
    ASSERT_TRUE(WaitForAWrite(log));
    device.Ok("vanish");
    ASSERT_TRUE(WaitIdle(5s));
    EXPECT_TRUE(worker->PortLost);
    EXPECT_TRUE(worker->ErrorFlag);
}

TEST_F(TransferWorkerTest, AbortLeavesThePartialFileOfWholeBlocks)
{
    device.Ok("delay 5");
    const std::vector<uint8_t> firmware = Pattern(131072, 9);
    device.Write("program", 0x4000, firmware);
    worker->FileName = TempPath("partial.bin");
    ASSERT_EQ(worker->StartRead(0, 0), 1);
    ASSERT_TRUE(Wait_For([&] { return worker->BlockCount >= 3; }, 10s));
    worker->Abort();
    EXPECT_EQ(worker->State, 0);
    const int blocks = worker->BlockCount;

    // The worker takes the next request at once. Once it has ended, the step that was in flight
    // at the abort is over too: it must have been discarded, not stored.
    device.Ok("id 88");
    ASSERT_EQ(worker->StartIdentify(), 1);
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
    ASSERT_EQ(worker->StartWrite(1, size), 1);
    ASSERT_TRUE(WaitForAWrite(log));  // the block is out: the worker waits for its acknowledgement
    worker->Abort();
    EXPECT_EQ(worker->State, 0);
    device.Ok("silent off");
    device.Ok("id 37");
    auto start = Clock::now();
    ASSERT_EQ(worker->StartIdentify(), 1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_LT(Clock::now() - start, 3s);  // not after the 11 s acknowledgement wait
    EXPECT_EQ(worker->DeviceId, 37);
}

TEST_F(TransferWorkerTest, RequestIdleEndsATransferAtTheNextPass)
{
    device.Ok("delay 5");
    const std::string log = device.StartLog();
    worker->FileName = TempPath("idle.bin");
    ASSERT_EQ(worker->StartRead(0, 0), 1);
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

TEST_F(TransferWorkerTest, EraseBlanksTheExternalMemory)
{
    device.Write("external", 0x100, Pattern(256, 4));
    const std::string log = device.StartLog();
    ASSERT_EQ(worker->StartErase(), 1);
    EXPECT_EQ(worker->Selector, 1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(worker->ErrorFlag);
    EXPECT_EQ(device.Read("external", 0x100, 256), std::vector<uint8_t>(256, 0xFF));
    EXPECT_EQ(Requests(log), std::vector<std::string>{"01000000040000"});
}

TEST_F(TransferWorkerTest, ExternalMemoryRoundTrip)
{
    const std::string log = device.StartLog();
    const std::vector<uint8_t> image = Pattern(2000, 6);
    worker->FileName = WriteFile("var.bin", image);
    int64_t size = 0;
    ASSERT_EQ(worker->StartExtWrite(1, size), 1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(device.Read("external", 0x10000, 2000), image);
    EXPECT_EQ(Requests(log).back(), "01010780020080");

    // The whole PG area, read with length 0, holds what was loaded into it.
    const std::vector<uint8_t> pg = Pattern(65536, 8);
    device.Write("external", 0, pg);
    worker->FileName = TempPath("pg_back.bin");
    ASSERT_EQ(worker->StartExtRead(0, 0), 1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(worker->BlockCount, 512);
    EXPECT_EQ(ReadFile(worker->FileName), pg);
}

// The test request's answer, of 57 bytes, is no block: the request ends once it has come (a device
// that does not answer it, after the reply wait) and gives the engine nothing.
TEST_F(TransferWorkerTest, TestRequestAsksForFiftySevenBytesAndEndsAfterItsAnswer)
{
    const std::string log = device.StartLog();
    ASSERT_EQ(worker->StartTestRequest(), 1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Requests(log), std::vector<std::string>{"01000000030039"});
    EXPECT_EQ(worker->BlockCount, 0);

    device.Ok("fault lose 1");
    auto start = Clock::now();
    ASSERT_EQ(worker->StartTestRequest(), 1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_GE(Clock::now() - start, 300ms);
}

TEST_F(TransferWorkerTest, ProgressFollowsTheAddresses)
{
    EXPECT_EQ(worker->Progress(), 0);
    device.Ok("delay 5");
    worker->FileName = WriteFile("project.bin", Pattern(4096, 1));
    int64_t size = 0;
    ASSERT_EQ(worker->StartWrite(1, size), 1);
    int last = 0;
    bool sawMiddle = false;
    while (worker->State.load(std::memory_order_acquire) != 0) {
        int now = worker->Progress();
        EXPECT_GE(now, last);
        sawMiddle = sawMiddle || (now > 0 && now < 100);
        last = now;
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(sawMiddle);
    EXPECT_EQ(worker->Progress(), 100);
}

TEST(TransferWorker, PortThatCannotOpenFailsEveryStepWithoutBusyLooping)
{
    char folder[] = "/tmp/transfer-worker-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    Transfer_Worker worker(std::string(folder) + "/ttyNONE");
    worker.Start();

    // The worker tries the port before it serves its first request.
    ASSERT_EQ(worker.StartIdentify(), 1);
    ASSERT_TRUE(Wait_Idle(worker));
    EXPECT_EQ(worker.PortOpened, 0);
    EXPECT_FALSE(worker.PortLost);
    EXPECT_TRUE(worker.ErrorFlag);
    EXPECT_EQ(worker.DeviceId, -1);

    ASSERT_EQ(worker.StartErase(), 1);
    ASSERT_TRUE(Wait_Idle(worker));
    EXPECT_TRUE(worker.ErrorFlag);

    // A block transfer keeps retrying, but with pauses: it hardly uses the processor.
    worker.FileName = std::string(folder) + "/read.bin";
    ASSERT_EQ(worker.StartRead(1, 300), 1);
    auto cpuBefore = Cpu_Time();
    std::this_thread::sleep_for(1s);
    auto cpuUsed = Cpu_Time() - cpuBefore;
    EXPECT_EQ(worker.State, 5);
    EXPECT_TRUE(worker.ErrorFlag);
    EXPECT_LT(cpuUsed, 300ms);
    worker.Abort();
    EXPECT_EQ(worker.State, 0);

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
    ASSERT_EQ(second.StartIdentify(), 1);
    ASSERT_TRUE(Wait_Idle(second));
    EXPECT_EQ(second.PortOpened, 0);
    EXPECT_FALSE(second.PortLost);
    EXPECT_EQ(second.DeviceId, -1);

    // The first keeps the port and the device.
    ASSERT_EQ(first.StartIdentify(), 1);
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
        ASSERT_EQ(worker.StartWrite(1, size), 1);
        ASSERT_TRUE(Wait_Idle(worker));
        worker.FileName = device.TempFolder() + "/area.bin";
        ASSERT_EQ(worker.StartRead(0, 0), 1);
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
    ASSERT_EQ(worker->StartWrite(1, size), 1);
    // The device has been asked: the worker waits for an answer that never comes.
    ASSERT_TRUE(Wait_For([&] { return !SimDevice::LogLines(log).empty(); }, 10s));
    auto start = Clock::now();
    worker.reset();
    EXPECT_LT(Clock::now() - start, 3s);
}

}  // namespace
