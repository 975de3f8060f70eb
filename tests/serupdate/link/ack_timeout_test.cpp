#include "link_fixture.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using namespace std::chrono_literals;

// Sends one block and waits for its acknowledgement; returns the wait's duration.
std::chrono::milliseconds Unanswered_Write(const std::string& fault)
{
    Link_On_Device fixture({"--no-pace", "--delay", "0"});
    fixture.device.Ok(fault);
    const uint8_t data[128] = {};
    fixture.link.SendBlock(Boot_Frame::SelectorProgram, 0x4000, Boot_Frame::CommandWrite, data, 128);
    bool acknowledged = true;
    auto took = Timed([&] { acknowledged = fixture.link.WaitAck(); });
    EXPECT_FALSE(acknowledged) << fault;
    return took;
}

// Both waits run side by side: a device that stays silent, and one whose reply never ends.
TEST(AckTimeout, SilenceAndEndlessReplyBothFailAfterAboutElevenSeconds)
{
    auto silent = std::async(std::launch::async, [] { return Unanswered_Write("silent on"); });
    auto endless = std::async(std::launch::async, [] { return Unanswered_Write("fault endless"); });
    for (auto* wait : {&silent, &endless}) {
        auto took = wait->get();
        EXPECT_GE(took, 10500ms);
        EXPECT_LT(took, 20000ms);
    }
}

}  // namespace
