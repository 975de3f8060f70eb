// The transfer worker's requests on the simulated device: transfers, refusals, erase, the test
// request and the progress.

#include "transfer_worker_fixture.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

std::vector<uint8_t> Concat(std::vector<uint8_t> first, const std::vector<uint8_t>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST_F(TransferWorkerTest, ConfigurationImageGoesOutAsThreePaddedBlocks)
{
    const std::vector<uint8_t> image = Pattern(300, 1);
    worker->FileName = WriteFile("bank_A.bin", image);
    const std::string log = device.StartLog();
    int64_t size = 0;
    ASSERT_EQ(worker->StartWrite(1, size), Start_Result::Started);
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
    ASSERT_EQ(worker->StartRead(1, 300), Start_Result::Started);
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
    ASSERT_EQ(worker->StartWrite(0, size), Start_Result::Started);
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
    ASSERT_EQ(worker->StartRead(0, 0), Start_Result::Started);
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
        ASSERT_EQ(worker->StartWrite(1, size), Start_Result::Started);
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
        ASSERT_EQ(worker->StartRead(1, static_cast<int64_t>(length)), Start_Result::Started);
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
    EXPECT_EQ(worker->StartWrite(0, size), Start_Result::Refused);
    worker->FileName = WriteFile("too_big_project.bin", Pattern(16385, 1));
    EXPECT_EQ(worker->StartWrite(1, size), Start_Result::Refused);
    worker->FileName = WriteFile("too_big_var.bin", Pattern(65537, 1));
    EXPECT_EQ(worker->StartExtWrite(1, size), Start_Result::Refused);
    EXPECT_EQ(size, -7);
    EXPECT_EQ(worker->State, Transfer_State::Idle);
    EXPECT_TRUE(BlockTransfersBeforeAnIdentifierRead(log).empty());

    // Exactly the area's size is fine.
    worker->FileName = WriteFile("project.bin", Pattern(16384, 2));
    EXPECT_EQ(worker->StartWrite(1, size), Start_Result::Started);
    EXPECT_EQ(size, 16384);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(worker->BlockCount, 128);
}

TEST_F(TransferWorkerTest, FileProblemsAndUnknownAreasAreRefused)
{
    int64_t size = 0;
    worker->FileName = TempPath("missing.sim");
    EXPECT_EQ(worker->StartWrite(0, size), Start_Result::Refused);
    worker->FileName = device.TempFolder();  // a folder is no image
    EXPECT_EQ(worker->StartWrite(0, size), Start_Result::Refused);
    worker->FileName = TempPath("pipe");  // nor is a named pipe, and it must not stall the start
    ASSERT_EQ(::mkfifo(worker->FileName.c_str(), 0600), 0);
    EXPECT_EQ(worker->StartWrite(0, size), Start_Result::Refused);
    EXPECT_EQ(worker->StartRead(1, 300), Start_Result::Refused);
    worker->FileName = TempPath("no/such/folder/read.bin");
    EXPECT_EQ(worker->StartRead(1, 300), Start_Result::Refused);
    worker->FileName = TempPath("area.bin");
    EXPECT_EQ(worker->StartRead(3, 0), Start_Result::Refused);
    EXPECT_EQ(worker->StartExtRead(2, 0), Start_Result::Refused);
    EXPECT_FALSE(std::filesystem::exists(worker->FileName));  // an unknown area creates no file
    EXPECT_EQ(worker->State, Transfer_State::Idle);
}

TEST_F(TransferWorkerTest, EmptyFileEndsAtOnceWithoutSending)
{
    const std::string log = device.StartLog();
    worker->FileName = WriteFile("empty.bin", {});
    int64_t size = -1;
    ASSERT_EQ(worker->StartExtWrite(0, size), Start_Result::Started);  // external area 0 starts at address 0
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
    ASSERT_EQ(worker->StartWrite(1, size), Start_Result::Started);
    ASSERT_EQ(worker->State, Transfer_State::Writing);

    const std::string other = TempPath("other.bin");
    worker->FileName = other;
    const int32_t identifier = worker->DeviceId;
    int64_t otherSize = -5;
    EXPECT_EQ(worker->StartRead(0, 0), Start_Result::Busy);
    EXPECT_EQ(worker->StartExtRead(0, 0), Start_Result::Busy);
    EXPECT_EQ(worker->StartWrite(0, otherSize), Start_Result::Busy);
    EXPECT_EQ(worker->StartErase(), Start_Result::Busy);
    EXPECT_EQ(worker->StartIdentify(), Start_Result::Busy);
    EXPECT_EQ(worker->StartTestRequest(), Start_Result::Busy);
    EXPECT_EQ(otherSize, -5);
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_EQ(worker->StartAddress, 0x24000u);
    EXPECT_EQ(worker->DeviceId, identifier);

    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(worker->BlockCount, 32);
    EXPECT_FALSE(worker->ErrorFlag);
    EXPECT_EQ(device.Read("program", 0x24000, 4096), image);
}

TEST_F(TransferWorkerTest, EraseBlanksTheExternalMemory)
{
    device.Write("external", 0x100, Pattern(256, 4));
    const std::string log = device.StartLog();
    ASSERT_EQ(worker->StartErase(), Start_Result::Started);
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
    ASSERT_EQ(worker->StartExtWrite(1, size), Start_Result::Started);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(device.Read("external", 0x10000, 2000), image);
    EXPECT_EQ(Requests(log).back(), "01010780020080");

    // The whole PG area, read with length 0, holds what was loaded into it.
    const std::vector<uint8_t> pg = Pattern(65536, 8);
    device.Write("external", 0, pg);
    worker->FileName = TempPath("pg_back.bin");
    ASSERT_EQ(worker->StartExtRead(0, 0), Start_Result::Started);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(worker->BlockCount, 512);
    EXPECT_EQ(ReadFile(worker->FileName), pg);
}

// The test request's answer, of 57 bytes, is no block: the request ends once it has come (a device
// that does not answer it, after the reply wait) and gives the engine nothing.
TEST_F(TransferWorkerTest, TestRequestAsksForFiftySevenBytesAndEndsAfterItsAnswer)
{
    const std::string log = device.StartLog();
    ASSERT_EQ(worker->StartTestRequest(), Start_Result::Started);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Requests(log), std::vector<std::string>{"01000000030039"});
    EXPECT_EQ(worker->BlockCount, 0);

    device.Ok("fault lose 1");
    auto start = Clock::now();
    ASSERT_EQ(worker->StartTestRequest(), Start_Result::Started);
    ASSERT_TRUE(WaitIdle());
    EXPECT_GE(Clock::now() - start, 300ms);
}

TEST_F(TransferWorkerTest, ProgressFollowsTheAddresses)
{
    EXPECT_EQ(worker->Progress(), 0);
    device.Ok("delay 5");
    worker->FileName = WriteFile("project.bin", Pattern(4096, 1));
    int64_t size = 0;
    ASSERT_EQ(worker->StartWrite(1, size), Start_Result::Started);
    int last = 0;
    bool sawMiddle = false;
    while (worker->State.load(std::memory_order_acquire) != Transfer_State::Idle) {
        int now = worker->Progress();
        EXPECT_GE(now, last);
        sawMiddle = sawMiddle || (now > 0 && now < 100);
        last = now;
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(sawMiddle);
    EXPECT_EQ(worker->Progress(), 100);
}

}  // namespace
