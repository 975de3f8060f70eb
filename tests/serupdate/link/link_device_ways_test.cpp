// How the link meets the ways of a simulated device, in simulated time: one that loses what arrives
// while it sends, its own end of acknowledgements, its refusals, a flash deaf after each write.

#include "link_rig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Boot_Frame;
using F = Link_Fault;

// Bytes after an acknowledgement pass for the next write's answer, which is then one behind. A
// device that loses what arrives while it sends would spoil every write sent again at once by its
// own late answer: the link lets the line go quiet first.
TEST(LinkRules, AWriteGoesAgainOnlyOnceTheLineIsQuiet)
{
    Device_Behaviour overrun;
    overrun.Busy = Busy_Mode::Overrun;
    Rig rig({Fault_Space::Make(F::Stray, 4, 0, 0, "#@!?")}, 2000, overrun);
    const int64_t start = rig.port->NowUs();
    for (int block = 0; block < 8; ++block) {
        ASSERT_TRUE(rig.Write_Until_Done(block, Block_Content(block + 40))) << "block " << block;
        EXPECT_TRUE(rig.Holds(block, Block_Content(block + 40))) << "block " << block;
    }
    EXPECT_LE(rig.Frames(), 8 + 2);
    EXPECT_LT(rig.port->NowUs() - start, 8 * 40 * Ms + 1000 * Ms);
}

// However this device ends its acknowledgements (CR, CR LF, LF CR, or nothing after a fixed
// length), once three in a row have ended alike the next is taken at that end, without the 10 ms
// of quiet: a write costs its frame, the device's time and its acknowledgement.
TEST(LinkRules, AcknowledgementsAreTakenAtTheEndThisDeviceGivesThem)
{
    for (Ack_End end : {Ack_End::Cr, Ack_End::CrLf, Ack_End::LfCr, Ack_End::None}) {
        SCOPED_TRACE(Ack_End_Name(end));
        Device_Behaviour device;
        device.AckEnd = end;
        Rig rig({}, 2000, device);
        for (int block = 0; block < 3; ++block)
            ASSERT_TRUE(rig.Write(block, Block_Content(block + 60)));
        const int64_t start = rig.port->NowUs();
        for (int block = 3; block < 11; ++block)
            ASSERT_TRUE(rig.Write(block, Block_Content(block + 60)));
        // 273 + 9 characters on the wire (24.5 ms) and 2 ms in the device; 10 ms more with the quiet.
        EXPECT_LT(rig.port->NowUs() - start, 8 * 28 * Ms);
        EXPECT_EQ(rig.Frames(), 11);
        for (int block = 0; block < 11; ++block)
            EXPECT_TRUE(rig.Holds(block, Block_Content(block + 60)));
    }
}

// "ERR." is a whole answer: the write or read it refuses fails as soon as it has come, and the next
// goes out at once, on a device that ends its answers with CR and on one that ends them with nothing.
TEST(LinkRules, ARefusalIsTakenAsSoonAsItHasCome)
{
    for (Ack_End end : {Ack_End::Cr, Ack_End::None}) {
        SCOPED_TRACE(Ack_End_Name(end));
        Device_Behaviour device;
        device.Strict = Strictness::Err;
        device.AckEnd = end;
        Rig rig({}, 2000, device);
        for (int block = 0; block < 3; ++block)
            ASSERT_TRUE(rig.Write(block, Block_Content(block + 60)));
        // Outside every area: the device refuses it.
        const std::vector<uint8_t> data = Block_Content(1);
        int64_t start = rig.port->NowUs();
        rig.link->SendBlock(SelectorProgram, 0x3C000, CommandWrite, data.data(), 128);
        EXPECT_FALSE(rig.link->WaitAck());
        EXPECT_STREQ(rig.link->Failure(), "refused");
        EXPECT_LT(rig.port->NowUs() - start, 30 * Ms);
        start = rig.port->NowUs();
        EXPECT_TRUE(rig.Write(3, Block_Content(63)));
        EXPECT_LT(rig.port->NowUs() - start, 40 * Ms) << "the next write goes at once";

        start = rig.port->NowUs();
        rig.link->SendRequest(SelectorProgram, 0x3C000, CommandRead, 128);
        EXPECT_FALSE(rig.link->ReceiveBlock());
        EXPECT_STREQ(rig.link->Failure(), "refused");
        EXPECT_LT(rig.port->NowUs() - start, 10 * Ms);
        // The refused read may still be answered: the next block comes three times alike, not
        // after the 0.3 s wait.
        ASSERT_TRUE(rig.Read_Until_Good(5));
        EXPECT_LT(rig.port->NowUs() - start, 120 * Ms);
    }
}

// A device that programs its flash deaf after each acknowledgement loses the head of a request
// sent at once. The link learns to leave it that breath after each acknowledgement: the writes then
// cost about what the device's own time and the breath take, whether the device refuses the rest
// of the frame or ignores it; every block is the one written.
TEST(LinkRules, ADeviceDeafAfterItsAcknowledgementIsLeftItsBreath)
{
    for (Strictness strict : {Strictness::Err, Strictness::Silent}) {
        SCOPED_TRACE(Strictness_Name(strict));
        Device_Behaviour deaf;
        deaf.Strict = strict;
        deaf.FlashDeafUs = 20 * Ms;
        Rig rig({}, 2000, deaf);
        for (int block = 0; block < 8; ++block)
            ASSERT_TRUE(rig.Write_Until_Done(block, Block_Content(block + 90))) << "block " << block;
        const int frames = rig.Frames();
        const int64_t start = rig.port->NowUs();
        for (int block = 8; block < 24; ++block)
            ASSERT_TRUE(rig.Write_Until_Done(block, Block_Content(block + 90))) << "block " << block;
        // Each write: 273 + 8 characters on the wire, 2 ms in the device, 20 ms of breath.
        EXPECT_LT(rig.port->NowUs() - start, 16 * (27 + 20) * Ms * 110 / 100);
        EXPECT_EQ(rig.Frames() - frames, 16);
        for (int block = 0; block < 24; ++block)
            EXPECT_TRUE(rig.Holds(block, Block_Content(block + 90))) << "block " << block;
        EXPECT_LE(rig.link->BreathUs(), BootLink::LongestBreathUs);
    }
    // Answers lost now and then, right after an acknowledgement as every write is, even two writes
    // in a row, are no sign of a device that needs a breath.
    Rig quick({Fault(F::LoseAnswer, 3), Fault(F::LoseRequest, 5), Fault(F::LoseAnswer, 30)});
    for (int block = 0; block < 32; ++block)
        ASSERT_TRUE(quick.Write_Until_Done(block, Block_Content(block + 90))) << "block " << block;
    EXPECT_EQ(quick.link->BreathUs(), 0);
}

}  // namespace
