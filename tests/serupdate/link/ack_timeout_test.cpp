#include "link_fixture.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using namespace std::chrono_literals;

// Sends one block and waits for its acknowledgement; returns the wait's duration.
std::chrono::milliseconds Unanswered_Write(std::initializer_list<std::string> faults)
{
    Link_On_Device fixture({"--no-pace", "--delay", "0"});
    for (const std::string& fault : faults)
        fixture.device.Ok(fault);
    const uint8_t data[128] = {};
    fixture.link.SendBlock(Boot_Frame::SelectorProgram, 0x4000, Boot_Frame::CommandWrite, data, 128);
    bool acknowledged = true;
    auto took = Timed([&] { acknowledged = fixture.link.WaitAck(); });
    EXPECT_FALSE(acknowledged);
    return took;
}

// A write whose acknowledgement comes after the time-out, then a write that the device refuses: on
// a paced line the late "O.K." and the refusal come within one quiet pause, and the late one must
// not count for the refused write. The next good write is acknowledged as usual.
void Late_Acknowledgement_Then_Refused_Write()
{
    Link_On_Device fixture({"--delay", "2"});
    fixture.device.Ok("fault late 1 11300");
    const uint8_t data[128] = {};
    BootLink& link = fixture.link;
    link.SendBlock(Boot_Frame::SelectorProgram, 0x4000, Boot_Frame::CommandWrite, data, 128);
    EXPECT_FALSE(link.WaitAck());
    link.SendBlock(Boot_Frame::SelectorExternal, 0xFFFFC0, Boot_Frame::CommandWrite, data, 128);
    EXPECT_FALSE(link.WaitAck()) << "the refused write";
    link.SendBlock(Boot_Frame::SelectorProgram, 0x4080, Boot_Frame::CommandWrite, data, 128);
    EXPECT_TRUE(link.WaitAck());
}

// Both waits run side by side: a device that stays silent, and one whose (spoilt) reply never
// ends. A silent device is given up after about 11 s. The endless reply must not hold the wait
// beyond that limit either; on a loaded machine its stream may pause for 10 ms, which legitimately
// ends the wait earlier, so only the upper bound is certain there.
TEST(AckTimeout, SilenceAndEndlessReplyBothFailAfterAboutElevenSeconds)
{
    auto late = std::async(std::launch::async, Late_Acknowledgement_Then_Refused_Write);
    auto silent = std::async(std::launch::async, [] { return Unanswered_Write({"silent on"}); });
    auto endless = std::async(std::launch::async,
                              [] { return Unanswered_Write({"fault corrupt", "fault endless"}); });
    const auto silentTook = silent.get();
    EXPECT_GE(silentTook, 10500ms);
    EXPECT_LT(silentTook, 20000ms);
    EXPECT_LT(endless.get(), 20000ms);
    late.get();
}

}  // namespace
