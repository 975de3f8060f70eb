// The link's exchanges with the simulated device, and the replies it must never take.

#include "link_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace Boot_Frame;

std::vector<uint8_t> Pattern(size_t length, int seed)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + seed);
    return bytes;
}

std::vector<uint8_t> Block_Of(const BootLink& link)
{
    return {link.Block, link.Block + 128};
}

class BootLinkTest : public ::testing::Test {
protected:
    BootLinkTest() : fixture({"--no-pace", "--delay", "0"}) {}

    bool ReadBlock(uint32_t address)
    {
        fixture.link.SendRequest(SelectorProgram, address, CommandRead, 128);
        return fixture.link.ReceiveBlock();
    }

    Link_On_Device fixture;
    SimDevice& device = fixture.device;
    BootLink& link = fixture.link;
};

TEST_F(BootLinkTest, ReadWriteAndEraseExchanges)
{
    const std::vector<uint8_t> stored = Pattern(128, 3);
    device.Write("program", 0x4000, stored);
    ASSERT_TRUE(ReadBlock(0x4000));
    EXPECT_EQ(link.BlockLength, 128);
    EXPECT_EQ(Block_Of(link), stored);

    const std::vector<uint8_t> sent = Pattern(128, 99);
    link.SendBlock(SelectorExternal, 0x10080, CommandWrite, sent.data(), 128);
    ASSERT_TRUE(link.WaitAck());
    EXPECT_EQ(device.Read("external", 0x10080, 128), sent);

    link.SendRequest(SelectorExternal, 0, CommandErase, 0);
    ASSERT_TRUE(link.WaitAck());
    EXPECT_EQ(device.Read("external", 0x10080, 128), std::vector<uint8_t>(128, 0xFF));
    EXPECT_EQ(link.Trouble(), PortTrouble::None);
}

TEST_F(BootLinkTest, RefusedWriteIsNotAcknowledged)
{
    // The device refuses a block outside its memory with an answer that lacks "O.K.".
    const std::vector<uint8_t> sent = Pattern(128, 1);
    link.SendBlock(SelectorExternal, 0xFFFFC0, CommandWrite, sent.data(), 128);
    EXPECT_FALSE(link.WaitAck());
    EXPECT_EQ(link.Trouble(), PortTrouble::None);
}

TEST_F(BootLinkTest, DataReplyInTwoPartsIsTakenWhole)
{
    const std::vector<uint8_t> stored = Pattern(128, 5);
    device.Write("program", 0x24000, stored);
    device.Ok("fault split 1 60");
    ASSERT_TRUE(ReadBlock(0x24000));
    EXPECT_EQ(Block_Of(link), stored);
}

TEST_F(BootLinkTest, AcknowledgementInTwoPartsIsCutAtTheQuietPause)
{
    // "02:O" then, 60 ms later, ".K.\r": the reply is taken after 10 ms of quiet and lacks "O.K.".
    const std::vector<uint8_t> sent = Pattern(128, 2);
    device.Ok("fault split 1 60");
    link.SendBlock(SelectorProgram, 0x4000, CommandWrite, sent.data(), 128);
    EXPECT_FALSE(link.WaitAck());
    // The second part is stale by the next request, whose purge drops it.
    std::this_thread::sleep_for(100ms);
    link.SendBlock(SelectorProgram, 0x4000, CommandWrite, sent.data(), 128);
    EXPECT_TRUE(link.WaitAck());
}

TEST_F(BootLinkTest, BadDataRepliesAreNeverTakenAsGood)
{
    const std::vector<uint8_t> stored = Pattern(128, 9);
    device.Write("program", 0x4000, stored);
    for (const char* fault : {"corrupt", "lower", "garbage 1 300", "short 1 3", "short 1 1"}) {
        device.Ok(std::string("fault ") + fault);
        EXPECT_FALSE(ReadBlock(0x4000)) << fault;
        EXPECT_TRUE(ReadBlock(0x4000)) << "after " << fault;
        EXPECT_EQ(Block_Of(link), stored) << "after " << fault;
    }
}

TEST_F(BootLinkTest, CorruptReplyKeepsWhatItDecoded)
{
    const std::vector<uint8_t> stored = Pattern(128, 4);
    device.Write("program", 0x4000, stored);
    device.Ok("fault corrupt");
    EXPECT_FALSE(ReadBlock(0x4000));
    EXPECT_EQ(link.BlockLength, 128);
    EXPECT_NE(Block_Of(link), stored);
}

// A reply is awaited for its time on the wire and the device's allowance, 0.3 s at first.
TEST_F(BootLinkTest, MissingReplyFailsAfterItsWireTimeAndTheAllowance)
{
    device.Ok("silent on");
    auto took = Timed([&] { EXPECT_FALSE(ReadBlock(0x4000)); });
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 3000ms);
    EXPECT_EQ(Block_Of(link), std::vector<uint8_t>(128, 0));
    EXPECT_EQ(link.BlockLength, 0);

    // A reply that never completes ends the same way.
    device.Ok("silent off");
    device.Ok("fault short 1 100");
    took = Timed([&] { EXPECT_FALSE(ReadBlock(0x4000)); });
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 3000ms);
}

TEST_F(BootLinkTest, LateReplyIsNeverTakenForTheNextRequest)
{
    device.Write("program", 0x4000, Pattern(128, 1));
    const std::vector<uint8_t> second = Pattern(128, 2);
    device.Write("program", 0x4080, second);
    device.Ok("fault late 1 700");
    EXPECT_FALSE(ReadBlock(0x4000));
    std::this_thread::sleep_for(400ms);  // the late reply is waiting in the port by now
    ASSERT_TRUE(ReadBlock(0x4080));
    EXPECT_EQ(Block_Of(link), second);
}

TEST_F(BootLinkTest, TrailingBytesAfterAReplyAreDiscarded)
{
    device.Write("program", 0x4000, Pattern(128, 6));
    device.Ok("fault endless");
    ReadBlock(0x4000);  // the filler may or may not come with the reply
    device.Ok("fault clear");
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(ReadBlock(0x4000));  // the request's purge and the discard leave no filler behind
    EXPECT_EQ(Block_Of(link), Pattern(128, 6));
}

TEST_F(BootLinkTest, VanishedDeviceIsReportedAsGone)
{
    device.Ok("vanish");
    auto took = Timed([&] { EXPECT_FALSE(ReadBlock(0x4000)); });
    EXPECT_EQ(link.Trouble(), PortTrouble::DeviceGone);
    EXPECT_LT(took, 1000ms);

    const std::vector<uint8_t> sent = Pattern(128, 1);
    link.SendBlock(SelectorProgram, 0x4000, CommandWrite, sent.data(), 128);
    EXPECT_EQ(link.Trouble(), PortTrouble::DeviceGone);
    took = Timed([&] { EXPECT_FALSE(link.WaitAck()); });
    EXPECT_LT(took, 1000ms);
}

TEST_F(BootLinkTest, CancelEndsAWaitEarly)
{
    device.Ok("silent on");
    link.SetCancel([] { return true; });
    const std::vector<uint8_t> sent = Pattern(128, 1);
    link.SendBlock(SelectorProgram, 0x4000, CommandWrite, sent.data(), 128);
    auto took = Timed([&] { EXPECT_FALSE(link.WaitAck()); });
    EXPECT_LT(took, 1000ms);
}

TEST(BootLink, ClosedPortFailsAtOnceWithoutSending)
{
    Terminal_Port port;
    Terminal_Link_Port view(port);
    BootLink link(view);
    link.SendRequest(SelectorProgram, 0x4000, CommandRead, 128);
    EXPECT_EQ(link.Trouble(), PortTrouble::NotOpen);
    auto took = Timed([&] { EXPECT_FALSE(link.ReceiveBlock()); });
    EXPECT_LT(took, 400ms);  // far below the 0.3 s and 11 s waits
    EXPECT_EQ(link.BlockLength, 0);
    took = Timed([&] { EXPECT_FALSE(link.WaitAck()); });
    EXPECT_LT(took, 400ms);  // far below the 0.3 s and 11 s waits
}

// On a paced line a late reply, and the answers queued behind it, arrive as separate replies: the
// link must take none of them for a later request. Here the later request asks for another block,
// so that a reply taken for the wrong request shows in the data.
TEST(BootLink, LateReplyAndTheAnswersQueuedBehindItAreNeverTakenForALaterRequest)
{
    for (int late : {600, 1500}) {
        SCOPED_TRACE(late);
        Link_On_Device fixture({"--delay", "2"});
        fixture.device.Write("program", 0x4000, Pattern(128, 1));
        const std::vector<uint8_t> wanted = Pattern(128, 2);
        fixture.device.Write("program", 0x4080, wanted);
        fixture.device.Ok("fault late 1 " + std::to_string(late));
        fixture.link.SendRequest(SelectorProgram, 0x4000, CommandRead, 128);
        EXPECT_FALSE(fixture.link.ReceiveBlock());

        int taken = 0;
        for (int attempt = 0; attempt < 10 && taken == 0; ++attempt) {
            fixture.link.SendRequest(SelectorProgram, 0x4080, CommandRead, 128);
            if (fixture.link.ReceiveBlock()) {
                ++taken;
                EXPECT_EQ(Block_Of(fixture.link), wanted);
            }
        }
        EXPECT_EQ(taken, 1);
        // Settled again: answers still queued behind the late one may spoil one more try (they
        // follow a reply at once), then the block comes as quickly as any.
        bool again = false;
        auto took = Timed([&] {
            for (int attempt = 0; attempt < 3 && !again; ++attempt) {
                fixture.link.SendRequest(SelectorProgram, 0x4080, CommandRead, 128);
                again = fixture.link.ReceiveBlock();
            }
        });
        EXPECT_TRUE(again);
        EXPECT_EQ(Block_Of(fixture.link), wanted);
        EXPECT_LT(took, 1000ms);
    }
}

// The device handles one request at a time and takes its own time before every answer, also
// before one that waited behind a late answer.
TEST(SimulatedDevice, AnswerQueuedBehindALateOneWaitsItsDeviceTime)
{
    constexpr int Delay = 100, Late = 300;
    Link_On_Device fixture({"--delay", std::to_string(Delay)});
    fixture.device.Ok("fault late 1 " + std::to_string(Late));
    const std::string requests = Request(SelectorProgram, 0x4000, CommandRead, 128)
                                 + Request(SelectorProgram, 0x4080, CommandRead, 128);
    std::string replies;
    auto took = Timed([&] {
        ASSERT_EQ(fixture.port.Write(requests.data(), static_cast<int>(requests.size())), 30);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (replies.size() < 2 * 258 && std::chrono::steady_clock::now() < deadline) {
            char buffer[600];
            if (fixture.port.WaitInput(10))
                replies.append(buffer, static_cast<size_t>(fixture.port.Read(buffer, sizeof buffer)));
        }
    });
    ASSERT_EQ(replies.size(), 2u * 258);
    // Two requests and two replies on the wire (541 bytes, 47 ms), the late answer's extra time and
    // the device's time before each answer.
    EXPECT_GE(took, std::chrono::milliseconds(Late + 2 * Delay + 45));
}

TEST(BootLink, PacedExchangeTakesAboutTheWireTime)
{
    Link_On_Device fixture({"--delay", "2"});
    const std::vector<uint8_t> stored = Pattern(128, 8);
    fixture.device.Write("program", 0x4000, stored);
    auto took = Timed([&] {
        fixture.link.SendRequest(SelectorProgram, 0x4000, CommandRead, 128);
        EXPECT_TRUE(fixture.link.ReceiveBlock());
    });
    // 15 + 258 bytes at 11520 bytes per second and 2 ms in the device: 25.7 ms at the least.
    EXPECT_GE(took, 25ms);
    EXPECT_EQ(Block_Of(fixture.link), stored);
}

}  // namespace
