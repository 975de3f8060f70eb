// How long the link waits for an acknowledgement.

#include "link_fixture.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace {

using namespace std::chrono_literals;

const uint8_t Blank[128] = {};

// Sends blocks and waits for their acknowledgements; returns each wait's duration.
std::vector<std::chrono::milliseconds> Unanswered_Writes(std::initializer_list<std::string> faults, int writes = 1)
{
    Link_On_Device fixture({"--no-pace", "--delay", "0"});
    for (const std::string& fault : faults)
        fixture.device.Ok(fault);
    std::vector<std::chrono::milliseconds> took;
    for (int write = 0; write < writes; ++write) {
        fixture.link.SendBlock(Boot_Frame::SelectorProgram, 0x4000, Boot_Frame::CommandWrite, Blank, 128);
        bool acknowledged = true;
        took.push_back(Timed([&] { acknowledged = fixture.link.WaitAck(); }));
        EXPECT_FALSE(acknowledged);
    }
    return took;
}

// An erase may take the device long: its acknowledgement is awaited the whole 11 s.
std::chrono::milliseconds Unanswered_Erase()
{
    Link_On_Device fixture({"--no-pace", "--delay", "0"});
    fixture.device.Ok("silent on");
    fixture.link.SendRequest(Boot_Frame::SelectorExternal, 0, Boot_Frame::CommandErase, 0);
    bool acknowledged = true;
    auto took = Timed([&] { acknowledged = fixture.link.WaitAck(); });
    EXPECT_FALSE(acknowledged);
    return took;
}

// A write whose acknowledgement comes after 11 s, then a write that the device refuses, then a
// good one: the late "O.K." counts for neither of the later writes, and the good one is taken once
// the device shows that it holds the block.
void Late_Acknowledgement_Then_Refused_Write()
{
    Link_On_Device fixture({"--delay", "2"});
    fixture.device.Ok("fault late 1 11300");
    BootLink& link = fixture.link;
    link.SendBlock(Boot_Frame::SelectorProgram, 0x4000, Boot_Frame::CommandWrite, Blank, 128);
    EXPECT_FALSE(link.WaitAck());
    link.SendBlock(Boot_Frame::SelectorExternal, 0xFFFFC0, Boot_Frame::CommandWrite, Blank, 128);
    EXPECT_FALSE(link.WaitAck()) << "the refused write";
    bool acknowledged = false;
    for (int attempt = 0; attempt < 30 && !acknowledged; ++attempt) {
        link.SendBlock(Boot_Frame::SelectorProgram, 0x4080, Boot_Frame::CommandWrite, Blank, 128);
        acknowledged = link.WaitAck();
    }
    EXPECT_TRUE(acknowledged);
    EXPECT_EQ(fixture.device.Read("program", 0x4080, 128), std::vector<uint8_t>(Blank, Blank + 128));
}

// The waits run side by side. Before the device has acknowledged any write, the first is given
// the longest wait; after that wait in vain, a write is given its wire time and the device's
// allowance (0.4 s at first), not 11 s: a lost acknowledgement costs well under a second. A reply
// that never ends is not waited for beyond 11 s; on a loaded machine its stream may pause for 10 ms, which
// legitimately ends the wait earlier, so only the upper bound is certain there.
TEST(AckTimeout, WritesWaitTheirWireTimeAndAllowanceErasesElevenSeconds)
{
    auto late = std::async(std::launch::async, Late_Acknowledgement_Then_Refused_Write);
    auto erase = std::async(std::launch::async, Unanswered_Erase);
    auto silent = std::async(std::launch::async, [] { return Unanswered_Writes({"silent on"}, 2); });
    auto endless = std::async(std::launch::async,
                              [] { return Unanswered_Writes({"fault corrupt", "fault endless"}).front(); });
    const auto silentTook = silent.get();
    EXPECT_GE(silentTook[0], 10500ms);
    EXPECT_LT(silentTook[0], 20000ms);
    EXPECT_GE(silentTook[1], 400ms);
    EXPECT_LT(silentTook[1], 1500ms);
    const auto eraseTook = erase.get();
    EXPECT_GE(eraseTook, 10500ms);
    EXPECT_LT(eraseTook, 20000ms);
    EXPECT_LT(endless.get(), 20000ms);
    late.get();
}

}  // namespace
