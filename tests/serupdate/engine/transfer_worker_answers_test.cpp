// What the device answers the transfer worker: the identifier, answers lost, spoilt or late, and a
// device that vanishes.

#include "transfer_worker_fixture.h"

#include <filesystem>

namespace {

TEST_F(TransferWorkerTest, IdentifierComesFromTheIdentificationBlock)
{
    device.Ok("delay 200");  // the answer takes long enough for the pending value to be seen
    for (int id : {37, 88, 0, 0x12345678}) {
        device.Ok("id " + std::to_string(id));
        ASSERT_EQ(worker->StartIdentify(), Start_Result::Started);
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
    ASSERT_EQ(worker->StartIdentify(), Start_Result::Started);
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
    ASSERT_EQ(worker->StartIdentify(), Start_Result::Started);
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
    ASSERT_EQ(worker->StartIdentify(), Start_Result::Started);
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
    ASSERT_EQ(worker->StartIdentify(), Start_Result::Started);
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
    ASSERT_EQ(worker->StartExtWrite(1, size), Start_Result::Started);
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
    ASSERT_EQ(worker->StartExtRead(1, 1024), Start_Result::Started);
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
    ASSERT_EQ(worker->StartExtRead(1, 1024), Start_Result::Started);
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
    ASSERT_EQ(worker->StartWrite(1, size), Start_Result::Started);
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(worker->ErrorFlag);
    worker->FileName = TempPath("readback.b79");
    ASSERT_EQ(worker->StartRead(1, 300), Start_Result::Started);
    ASSERT_TRUE(WaitIdle());
    std::vector<uint8_t> back = ReadFile(worker->FileName);
    ASSERT_EQ(back.size(), 384u);
    EXPECT_NE(std::vector<uint8_t>(back.begin(), back.begin() + 300), image);
}

TEST_F(TransferWorkerTest, VanishedDeviceEndsTheRequestWithThePortLost)
{
    device.Ok("delay 5");
    worker->FileName = TempPath("whole.bin");
    ASSERT_EQ(worker->StartRead(0, 0), Start_Result::Started);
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
    ASSERT_EQ(worker->StartWrite(1, size), Start_Result::Started);
    ASSERT_TRUE(WaitIdle(5s));
    EXPECT_TRUE(worker->ErrorFlag);
    EXPECT_EQ(worker->BlockCount, 0);
    ASSERT_EQ(worker->StartIdentify(), Start_Result::Started);
    ASSERT_TRUE(WaitIdle(5s));
    EXPECT_EQ(worker->DeviceId, -1);
}

TEST_F(TransferWorkerTest, VanishedDeviceDuringAWriteEndsItToo)
{
    device.Ok("silent on");  // the write waits for its acknowledgement when the device goes
    const std::string log = device.StartLog();
    worker->FileName = WriteFile("bank_A.bin", Pattern(300, 1));
    int64_t size = 0;
    ASSERT_EQ(worker->StartWrite(1, size), Start_Result::Started);
    ASSERT_TRUE(WaitForAWrite(log));
    device.Ok("vanish");
    ASSERT_TRUE(WaitIdle(5s));
    EXPECT_TRUE(worker->PortLost);
    EXPECT_TRUE(worker->ErrorFlag);
}

}  // namespace
