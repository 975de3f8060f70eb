// How the link recovers a spoilt, lost or late answer against the simulated device in simulated time:
// what each costs, and that the link is in step and quick again afterwards.

#include "link_rig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Boot_Frame;
using F = Link_Fault;

TEST(LinkRules, OneFrameAndAboutTheWireTimePerBlockOnACleanLine)
{
    Rig rig({});
    const int64_t start = rig.port->NowUs();
    for (int block = 0; block < 20; ++block)
        ASSERT_TRUE(rig.Read(block));
    EXPECT_EQ(rig.Frames(), 20);
    // 15 + 258 characters on the wire (23.8 ms) and 2 ms in the device, for every block.
    EXPECT_LT(rig.port->NowUs() - start, 20 * 27 * Ms);
}

// After a spoilt or lost reply is recovered, the link is in step again: the exchanges that follow
// cost one frame and the wire time each, not a confirmation or a wait of their own.
TEST(LinkRules, AfterARecoveredFaultExchangesKeepTheirSpeed)
{
    const Link_Fault faults[] = {Fault(F::Corrupt, 0, 10), Fault(F::LoseAnswer, 0), Fault(F::Cut, 0, 100),
                                 Fault(F::Split, 0, 100, 700 * Ms), Fault(F::Late, 0, 0, 900 * Ms)};
    for (const Link_Fault& fault : faults) {
        SCOPED_TRACE(fault.Describe());
        Rig rig({fault});
        ASSERT_TRUE(rig.Read_Until_Good(0));
        const int frames = rig.Frames();
        const int64_t start = rig.port->NowUs();
        for (int block = 1; block <= 20; ++block)
            ASSERT_TRUE(rig.Read(block) && std::vector<uint8_t>(rig.link->Block, rig.link->Block + 128) == Block_Content(block));
        EXPECT_EQ(rig.Frames() - frames, 20);
        EXPECT_LT(rig.port->NowUs() - start, 20 * 27 * Ms);
    }
}

// A lost reply costs its wait (twice the device's own time and a margin of 20 ms: about 25 ms for
// a device that answers in 2 ms), the 57-byte read that shows where the device stands and the read
// again; a lost acknowledgement its wait twice over and the write again (the longest wait for the
// first write, before the device has shown how long its writes take). Well under 0.1 s each.
TEST(LinkRules, ALostAnswerCostsItsWaitAndTwoExchanges)
{
    for (const Link_Fault& fault : {Fault(F::LoseAnswer, 0), Fault(F::Corrupt, 0, 50), Fault(F::LoseRequest, 0)}) {
        SCOPED_TRACE(fault.Describe());
        Rig rig({fault});
        const int64_t start = rig.port->NowUs();
        ASSERT_TRUE(rig.Read_Until_Good(0));
        // The read again, and a 57-byte read or a second read that agrees with it, cost less than
        // 0.1 s beside the read's own 27 ms.
        EXPECT_LT(rig.port->NowUs() - start, 27 * Ms + 100 * Ms);
        EXPECT_LE(rig.Frames(), 4);
    }
    // Before the device has acknowledged a write, its first is given the longest wait.
    Rig first({Fault(F::LoseAnswer, 0)});
    int64_t start = first.port->NowUs();
    ASSERT_TRUE(first.Write_Until_Done(0, Block_Content(5)));
    EXPECT_GE(first.port->NowUs() - start, BootLink::LongestWaitUs);
    EXPECT_LT(first.port->NowUs() - start, BootLink::LongestWaitUs + 80 * Ms);
    EXPECT_EQ(first.Frames(), 2);

    Rig rig({Fault(F::LoseAnswer, 1)});
    ASSERT_TRUE(rig.Write_Until_Done(0, Block_Content(4)));
    start = rig.port->NowUs();
    ASSERT_TRUE(rig.Write_Until_Done(1, Block_Content(5)));
    // The lost write and its wait twice over, and the write again: 27 ms a write.
    EXPECT_LT(rig.port->NowUs() - start, 2 * 27 * Ms + 2 * 30 * Ms);
    EXPECT_EQ(rig.Frames(), 3);
}

// A reply is known lost once its first byte is overdue by the wait, not after the reply's whole
// wire time (258 characters, 22.4 ms) on top.
TEST(LinkRules, ALostReplyIsKnownLostWhenItsFirstByteIsOverdue)
{
    Rig rig({Fault(F::LoseAnswer, 0)});
    const int64_t wait = rig.link->ReplyAllowanceUs();
    const int64_t start = rig.port->NowUs();
    EXPECT_FALSE(rig.Read(0));
    // The request's 15 characters and the reply's first, then the wait.
    EXPECT_LE(rig.port->NowUs() - start, 16 * rig.port->CharUs() + wait + 1 * Ms);
}

// A reply that comes after its wait is never taken for the next request, whatever the delay, even
// when it comes just as the next request is answered.
TEST(LinkRules, ALateReplyIsNeverTakenForTheNextBlock)
{
    for (int64_t late : {600 * Ms, 1200 * Ms, 11500 * Ms, 40000 * Ms}) {
        SCOPED_TRACE(late);
        Rig rig({Fault(F::Late, 0, 0, late)});
        EXPECT_FALSE(rig.Read(0));
        for (int block = 1; block <= 3; ++block)
            EXPECT_TRUE(rig.Read_Until_Good(block)) << "block " << block;
    }
}

// After a lost reply, the next reply may be a late answer to the lost read: the block must come
// twice alike, or after the 57-byte read (whose answer, of a length no block has, shows that
// everything asked before it has been answered or lost) once.
TEST(LinkRules, AfterALostReplyTheBlockIsConfirmed)
{
    Rig rig({Fault(F::LoseAnswer, 0)});
    EXPECT_FALSE(rig.Read(0));
    ASSERT_TRUE(rig.Read(0));
    EXPECT_EQ(rig.Frames(), 3) << "the lost read, the read again, and one that agrees with it";
    EXPECT_EQ(std::vector<uint8_t>(rig.link->Block, rig.link->Block + 128), Block_Content(0));
    for (int block = 1; block <= 3; ++block)
        ASSERT_TRUE(rig.Read(block));
    EXPECT_EQ(rig.Frames(), 3 + 3) << "once a block is taken, the line is in step again";
}

// In a run of blocks alike, a copy of the last reply would pass for the next block's: the 57-byte
// read goes before each read, and every block read is the device's own.
TEST(LinkRules, InARunOfBlocksAlikeEachReadFollowsTheDevicesWord)
{
    Rig rig({});
    const std::vector<uint8_t> blank(128, 0xFF);
    for (int block = 0; block < 6; ++block)
        std::copy(blank.begin(), blank.end(), rig.memory.Memory(0)->begin() + Area + block * 128);
    for (int block = 0; block < 6; ++block) {
        ASSERT_TRUE(rig.Read(block)) << "block " << block;
        EXPECT_EQ(std::vector<uint8_t>(rig.link->Block, rig.link->Block + 128), blank);
    }
    // The first read, the second read with the 57-byte read and the read again, then two a block.
    EXPECT_EQ(rig.Frames(), 1 + 3 + 4 * 2);
}

// Whatever used the port before may still be answered: the first block read must come three times
// alike (its request and that earlier one may each answer twice).
TEST(LinkRules, TheFirstReplyComesThreeTimesAlike)
{
    Device_Memory memory;
    SimLinkPort port(memory, {});
    BootLink link(port);
    link.SendRequest(SelectorProgram, IdentificationAddress, CommandRead, 128);
    EXPECT_TRUE(link.ReceiveBlock());
    EXPECT_EQ(port.FramesSent(), 3);
}

}  // namespace
