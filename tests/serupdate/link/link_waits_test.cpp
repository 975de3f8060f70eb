// How the link's waits for replies and acknowledgements learn the simulated device's pace, in
// simulated time: slow answers lengthen them, late or repeated ones do not mislead them, and they
// come back down.

#include "link_rig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using F = Link_Fault;

// An acknowledgement that comes after the write's wait but within as long again is the write's own
// (nothing was sent since): the write is not sent again, and the wait learns the slow write.
TEST(LinkRules, ASlowWriteIsWaitedForOnceAndLearnt)
{
    Rig rig({Fault(F::Late, 0, 0, 600 * Ms)});
    const std::vector<uint8_t> data = Block_Content(9);
    ASSERT_TRUE(rig.Write(0, data));
    EXPECT_EQ(rig.Frames(), 1);
    EXPECT_GE(rig.link->AckAllowanceUs(), 1200 * Ms);
    EXPECT_TRUE(rig.Holds(0, data));
}

// A write without an acknowledgement is waited for as long again, for a slow flash page; on a
// device where that has run out in vain and never been of use, a lost acknowledgement costs one
// wait. Where it has been of use, it stays.
TEST(LinkRules, AWriteIsWaitedForAsLongAgainOnlyWhileThatMayBeOfUse)
{
    // Writes 1 and 3 lose their acknowledgement; each is sent again.
    Rig quick({Fault(F::LoseAnswer, 1), Fault(F::LoseAnswer, 4)});
    std::vector<int64_t> took;
    std::vector<int64_t> waits;
    for (int block = 0; block < 4; ++block) {
        waits.push_back(quick.link->AckAllowanceUs());
        const int64_t start = quick.port->NowUs();
        ASSERT_TRUE(quick.Write_Until_Done(block, Block_Content(block + 50)));
        took.push_back(quick.port->NowUs() - start);
    }
    ASSERT_EQ(quick.Frames(), 6);
    EXPECT_GE(took[1], 2 * waits[1]);
    EXPECT_LT(took[3], waits[3] + 2 * 27 * Ms + 10 * Ms);

    // The first write into each 1 KiB page takes 600 ms more. The first page has shown that the
    // device may be slower than its allowance: after a lost acknowledgement, the second slow page
    // still comes in the longer wait and is not written twice.
    Device_Behaviour pages;
    pages.SlowPageUs = 600 * Ms;
    Rig slow({Fault(F::LoseAnswer, 3)}, 2000, pages);
    for (int block = 0; block < 10; ++block)
        ASSERT_TRUE(slow.Write_Until_Done(block, Block_Content(block + 50)));
    EXPECT_EQ(slow.Frames(), 11) << "only the write whose acknowledgement was lost went twice";
}

// The waits learn the device's pace: a 450 ms device is answered within its wait from the first
// reply on; on a quick device, a reply late on the line costs its wait, its recovery and a quiet
// line for the longer wait after it (the device may have turned slow), and once it is as many
// answers behind as are kept, the wait is the quick device's again (how many slow answers set the
// pace: answer_wait_test.cpp).
TEST(LinkRules, TheWaitsLearnTheDevicesPaceAndComeBackDown)
{
    Device_Memory memory;
    SimLinkPort port(memory, {}, 450 * Ms);
    BootLink link(port);
    ASSERT_TRUE(link.Resync());
    EXPECT_EQ(port.FramesSent(), 4) << "no read of the slow device went unanswered";
    EXPECT_GE(link.ReplyAllowanceUs(), 900 * Ms);
    EXPECT_LE(link.ReplyAllowanceUs(), 950 * Ms);

    Rig quick({Fault(F::Late, 0, 0, 200 * Ms)});
    const int64_t quickWait = quick.link->ReplyAllowanceUs();
    EXPECT_LT(quickWait, 30 * Ms);
    const int64_t start = quick.port->NowUs();
    for (int block = 0; block < BootLink::PaceSamples + 2; ++block)
        ASSERT_TRUE(quick.Read_Until_Good(block % 32)) << "block " << block;
    EXPECT_LT(quick.port->NowUs() - start, (BootLink::PaceSamples + 2) * 27 * Ms + 1000 * Ms);
    EXPECT_EQ(quick.link->ReplyAllowanceUs(), quickWait);
}

// A wait that ran out too soon: the answer still comes, glued to the next request's. That late
// answer shows the wait too short, and the next wait of its kind covers it at once; the first
// answer of a request's own within the usual wait brings the quick device's wait back.
TEST(LinkRules, AnAnswerThatCameAfterItsWaitRestoresTheWait)
{
    for (bool write : {true, false}) {
        SCOPED_TRACE(write ? "acknowledgement" : "data reply");
        Rig rig({Fault(F::Late, 1, 0, 100 * Ms)});
        const auto wait = [&] { return write ? rig.link->AckAllowanceUs() : rig.link->ReplyAllowanceUs(); };
        const auto exchange = [&](int block) {
            return write ? rig.Write_Until_Done(block, Block_Content(block + 20)) : rig.Read_Until_Good(block);
        };
        ASSERT_TRUE(exchange(0));
        const int64_t quick = wait();
        ASSERT_LT(quick, 50 * Ms);
        ASSERT_TRUE(exchange(1));
        EXPECT_GE(wait(), 2 * 100 * Ms) << "the late answer restores the wait";
        ASSERT_TRUE(exchange(2));
        ASSERT_TRUE(exchange(3));
        EXPECT_EQ(wait(), quick) << "the device is quick again";
    }
}

// Before a device has acknowledged any write, its writes are given its reply pace, not the bare
// floor: on a slow device whose first acknowledgement is lost, a slow flash page then still comes
// in its wait, and the link does not run one acknowledgement behind.
TEST(LinkRules, BeforeTheFirstAcknowledgementAWriteIsGivenTheReplyPace)
{
    Device_Behaviour slow;
    slow.DataUs = 450 * Ms;
    slow.AckUs = 450 * Ms;
    slow.SlowPageUs = 600 * Ms;
    Rig rig({Fault(F::LoseAnswer, 0)}, 2000, slow);
    for (int block = 0; block < 10; ++block)
        ASSERT_TRUE(rig.Write_Until_Done(block, Block_Content(block + 70))) << "block " << block;
    EXPECT_EQ(rig.Frames(), 11) << "only the write whose acknowledgement was lost went twice";
    for (int block = 0; block < 10; ++block)
        EXPECT_TRUE(rig.Holds(block, Block_Content(block + 70))) << "block " << block;
}

// Karn's rule: the answer to a write sent again may be the first send's, late; it does not teach
// the device's pace, and one very late acknowledgement leaves the writes their allowance.
TEST(LinkRules, TheAnswerToAWriteSentAgainIsNotTimed)
{
    Device_Behaviour slow;
    slow.AckUs = 1000 * Ms;
    // The second write's acknowledgement comes just after the same write has gone again.
    Rig rig({Fault(F::Late, 1, 0, 3100 * Ms)}, 2000, slow);
    ASSERT_TRUE(rig.Write(0, Block_Content(80)));
    const int64_t allowance = rig.link->AckAllowanceUs();
    EXPECT_GE(allowance, 1900 * Ms);
    EXPECT_FALSE(rig.Write(1, Block_Content(81)));
    EXPECT_TRUE(rig.Write(1, Block_Content(81)));
    EXPECT_EQ(rig.link->AckAllowanceUs(), allowance);
}

// After a reply wait that ran out, the next is longer until a reply of a request's own comes within
// the usual wait; a reply that only came in the longer one does not end it. A device that turns
// slow (450 ms, within its description) answers one behind after the first wait that ran out; the
// line is let go quiet for the longer wait, and the link follows the device's pace from then on
// instead of staying one behind.
TEST(LinkRules, TheLongerReplyWaitStaysUntilAReplyComesWithinTheUsualOne)
{
    Link_Fault late = Fault(F::Late, 0, 0, 450 * Ms);
    late.Count = 1000;
    Rig rig({late});
    for (int block = 0; block < 4; ++block)
        ASSERT_TRUE(rig.Read_Until_Good(block)) << "block " << block;
    const int frames = rig.Frames();
    const int64_t start = rig.port->NowUs();
    for (int block = 4; block < 20; ++block)
        ASSERT_TRUE(rig.Read_Until_Good(block)) << "block " << block;
    // One frame a block at the device's pace: 450 ms and the reply's 22.4 ms on the wire.
    EXPECT_EQ(rig.Frames() - frames, 16);
    EXPECT_LT(rig.port->NowUs() - start, 16 * 500 * Ms);
    EXPECT_LE(frames, 4 + 6);
}

}  // namespace
