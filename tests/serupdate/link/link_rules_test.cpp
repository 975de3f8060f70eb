// Each rule of the link on its own, against the simulated device in simulated time: how a fault is
// recovered, what it costs, and that the link is quick again afterwards.

#include "fault_space.h"
#include "link/boot_link.h"
#include "link/link_port.h"
#include "sim_link_port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Boot_Frame;
using F = Link_Fault;

constexpr uint32_t Area = 0x4000;
constexpr int64_t Ms = 1000;

Link_Fault Fault(F::Kind kind, int frame, int position = 0, int64_t delay = 0)
{
    Link_Fault fault;
    fault.What = kind;
    fault.Frame = frame;
    fault.Position = position;
    fault.Delay = delay;
    return fault;
}

std::vector<uint8_t> Block_Content(int block)
{
    std::vector<uint8_t> bytes(128);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(block * 31 + i * 7 + 1);
    return bytes;
}

// A link already in step with a device whose program area holds Block_Content(n) in block n.
// Frame numbers in the faults count from the first frame after the start.
struct Rig {
    explicit Rig(std::vector<Link_Fault> faults, int64_t deviceUs = 2000, Device_Behaviour device = {})
    {
        for (int block = 0; block < 32; ++block) {
            const std::vector<uint8_t> content = Block_Content(block);
            std::copy(content.begin(), content.end(), memory.Memory(0)->begin() + Area + block * 128);
        }
        for (Link_Fault& fault : faults)
            fault.Frame += StartFrames;
        port = std::make_unique<SimLinkPort>(memory, faults, deviceUs, device);
        link = std::make_unique<BootLink>(*port);
        EXPECT_TRUE(link->Resync());
        EXPECT_EQ(port->FramesSent(), StartFrames);
    }
    // Whoever used the port before may still be answered: three reads of the identification block
    // that agree, then the 57-byte read that shows the device's pace.
    static constexpr int StartFrames = 4;

    bool Read(int block)
    {
        link->SendRequest(SelectorProgram, Area + static_cast<uint32_t>(block) * 128, CommandRead, 128);
        return link->ReceiveBlock();
    }
    // Reads the block until it comes, for a simulated minute at most, as the engine does; true when
    // its content is the block's.
    bool Read_Until_Good(int block)
    {
        const int64_t until = port->NowUs() + 60000 * Ms;
        while (port->NowUs() < until) {
            if (Read(block))
                return std::vector<uint8_t>(link->Block, link->Block + 128) == Block_Content(block);
            port->Sleep(10 * Ms);
        }
        return false;
    }
    // Writes the block until it is taken, for a simulated minute at most, as the engine does.
    bool Write_Until_Done(int block, const std::vector<uint8_t>& data)
    {
        const int64_t until = port->NowUs() + 60000 * Ms;
        while (port->NowUs() < until)
            if (Write(block, data))
                return true;
        return false;
    }
    bool Write(int block, const std::vector<uint8_t>& data)
    {
        link->SendBlock(SelectorProgram, Area + static_cast<uint32_t>(block) * 128, CommandWrite, data.data(), 128);
        return link->WaitAck();
    }
    int Frames() const { return port->FramesSent() - StartFrames; }
    bool Holds(int block, const std::vector<uint8_t>& data)
    {
        return std::equal(data.begin(), data.end(), memory.Memory(0)->begin() + Area + block * 128);
    }

    Device_Memory memory;
    std::unique_ptr<SimLinkPort> port;
    std::unique_ptr<BootLink> link;
};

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

// Whatever used the port before may still be answered: the first block read must come three times
// alike (its request and that earlier one may each answer twice).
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

TEST(LinkRules, TheFirstReplyComesThreeTimesAlike)
{
    Device_Memory memory;
    SimLinkPort port(memory, {});
    BootLink link(port);
    link.SendRequest(SelectorProgram, IdentificationAddress, CommandRead, 128);
    EXPECT_TRUE(link.ReceiveBlock());
    EXPECT_EQ(port.FramesSent(), 3);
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

// Once the exchange is no longer wanted (a stop), nothing goes on the line: no write, no read, not
// the 57-byte read a doubtful line would put before a read, and the reply operation fails at once.
TEST(LinkRules, NothingIsSentOnceTheExchangeIsNoLongerWanted)
{
    Rig rig({Fault(F::LoseAnswer, 0)});
    EXPECT_FALSE(rig.Read(0));  // the line is in doubt: a read would go after the 57-byte read
    const int frames = rig.port->FramesSent();
    bool stopped = true;
    rig.link->SetCancel([&] { return stopped; });
    const int64_t start = rig.port->NowUs();
    EXPECT_FALSE(rig.Write(1, Block_Content(7)));
    EXPECT_FALSE(rig.link->Sent());
    EXPECT_STREQ(rig.link->Failure(), "cancelled");
    EXPECT_FALSE(rig.Read(1));
    rig.link->SendRequest(SelectorExternal, 0, CommandErase, 0);
    EXPECT_FALSE(rig.link->WaitAck());
    EXPECT_EQ(rig.port->FramesSent(), frames);
    EXPECT_EQ(rig.port->NowUs(), start);
    EXPECT_FALSE(rig.Holds(1, Block_Content(7)));

    stopped = false;
    EXPECT_TRUE(rig.Write_Until_Done(1, Block_Content(7)));
    EXPECT_TRUE(rig.Holds(1, Block_Content(7)));
}

// The port of a rig, with every frame the link sends kept.
class Recording_Port final : public LinkPort {
public:
    explicit Recording_Port(SimLinkPort& inner) : Inner(inner) {}
    bool IsOpen() const override { return Inner.IsOpen(); }
    void Purge() override { Inner.Purge(); }
    int Write(const char* data, int count) override
    {
        Frames.emplace_back(data, static_cast<size_t>(count));
        return Inner.Write(data, count);
    }
    int Read(char* buffer, int count) override { return Inner.Read(buffer, count); }
    int InQueueCount() override { return Inner.InQueueCount(); }
    bool WaitInput(int64_t timeoutUs) override { return Inner.WaitInput(timeoutUs); }
    void Sleep(int64_t microseconds) override { Inner.Sleep(microseconds); }
    int64_t NowUs() override { return Inner.NowUs(); }
    int64_t CharUs() const override { return Inner.CharUs(); }
    std::vector<std::string> Frames;

private:
    SimLinkPort& Inner;
};

// Only the requests the boot loader is known to take go out, whatever happens on the line: reads
// and writes of one block at its own address, the erase and the 57-byte read at 0.
TEST(LinkRules, OnlyTheRequestsTheBootLoaderTakesGoOut)
{
    Device_Memory memory;
    SimLinkPort sim(memory, {Fault(F::LoseAnswer, 4), Fault(F::Late, 7, 0, 700 * Ms), Fault(F::Cut, 10, 100),
                             Fault(F::Split, 13, 50, 400 * Ms), Fault(F::Stray, 16), Fault(F::LoseRequest, 19)});
    Recording_Port port(sim);
    BootLink link(port);
    link.Resync();
    for (int block = 0; block < 8; ++block) {
        const std::vector<uint8_t> data = Block_Content(block + 40);
        const uint32_t address = Area + static_cast<uint32_t>(block) * 128;
        for (int attempt = 0; attempt < 20; ++attempt) {
            link.SendBlock(SelectorProgram, address, CommandWrite, data.data(), 128);
            if (link.WaitAck())
                break;
        }
        for (int attempt = 0; attempt < 20; ++attempt) {
            link.SendRequest(SelectorProgram, address, CommandRead, 128);
            if (link.ReceiveBlock())
                break;
        }
    }
    link.SendRequest(SelectorExternal, 0, CommandErase, 0);
    link.WaitAck();
    ASSERT_GT(port.Frames.size(), 16u);
    for (const std::string& frame : port.Frames) {
        const int selector = std::stoi(frame.substr(0, 2), nullptr, 16);
        const uint32_t address = static_cast<uint32_t>(std::stoul(frame.substr(2, 6), nullptr, 16));
        const int command = std::stoi(frame.substr(8, 2), nullptr, 16);
        const int count = std::stoi(frame.substr(10, 4), nullptr, 16);
        const bool block = (command == CommandRead || command == CommandWrite) && count == 128 && address % 128 == 0;
        const bool marker = command == CommandRead && selector == SelectorExternal && address == 0 && count == 57;
        const bool erase = command == CommandErase && selector == SelectorExternal && address == 0 && count == 0;
        EXPECT_TRUE(block || marker || erase) << frame.substr(0, 14);
    }
}

}  // namespace
