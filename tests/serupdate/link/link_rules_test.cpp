// Each rule of the link on its own, against the simulated device in simulated time: how a fault is
// recovered, what it costs, and that the link is quick again afterwards.

#include "link/boot_link.h"
#include "sim_link_port.h"

#include <gtest/gtest.h>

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
    explicit Rig(std::vector<Link_Fault> faults, int64_t deviceUs = 2000)
    {
        for (int block = 0; block < 32; ++block) {
            const std::vector<uint8_t> content = Block_Content(block);
            std::copy(content.begin(), content.end(), memory.Memory(0)->begin() + Area + block * 128);
        }
        for (Link_Fault& fault : faults)
            fault.Frame += 2;  // the two reads of the identification block that find the step
        port = std::make_unique<SimLinkPort>(memory, faults, deviceUs);
        link = std::make_unique<BootLink>(*port);
        EXPECT_TRUE(link->Resync());
        EXPECT_EQ(port->FramesSent(), 2);
    }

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
    int Frames() const { return port->FramesSent() - 2; }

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
        EXPECT_FALSE(rig.link->Owing());
        const int frames = rig.Frames();
        const int64_t start = rig.port->NowUs();
        for (int block = 1; block <= 20; ++block)
            ASSERT_TRUE(rig.Read(block) && std::vector<uint8_t>(rig.link->Block, rig.link->Block + 128) == Block_Content(block));
        EXPECT_EQ(rig.Frames() - frames, 20);
        EXPECT_LT(rig.port->NowUs() - start, 20 * 27 * Ms);
    }
}

// A spoilt or lost reply costs well under a second, wait and confirmation included.
TEST(LinkRules, ALostOrSpoiltReplyCostsUnderASecond)
{
    for (const Link_Fault& fault : {Fault(F::LoseAnswer, 0), Fault(F::Corrupt, 0, 50), Fault(F::LoseRequest, 0)}) {
        SCOPED_TRACE(fault.Describe());
        Rig rig({fault});
        const int64_t start = rig.port->NowUs();
        ASSERT_TRUE(rig.Read_Until_Good(0));
        EXPECT_LT(rig.port->NowUs() - start, 1000 * Ms);
    }
    Rig rig({Fault(F::LoseAnswer, 0)});
    const int64_t start = rig.port->NowUs();
    EXPECT_FALSE(rig.Write(0, Block_Content(5)));
    bool written = false;
    for (int attempt = 0; attempt < 5 && !written; ++attempt)
        written = rig.Write(0, Block_Content(5));
    EXPECT_TRUE(written);
    EXPECT_LT(rig.port->NowUs() - start, 1000 * Ms);
}

// A reply that comes after its wait is owed: it is never taken for the next request, whatever the
// delay, even when it comes just as the next request is answered.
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

// While digits are owed, a reply is confirmed: the same block is read again, 129 bytes from the byte
// before it, so that the owed reply cannot stand in for it. With more owed, more reads must agree.
TEST(LinkRules, WhileRepliesAreOwedReadsAreConfirmedByMoreReadsThanTheOwedCanFill)
{
    Rig one({Fault(F::LoseAnswer, 0)});
    EXPECT_FALSE(one.Read(0));
    EXPECT_TRUE(one.link->Owing());
    ASSERT_TRUE(one.Read(0));
    EXPECT_EQ(one.Frames(), 3) << "the lost read, the read again, and one read of 129 bytes";
    EXPECT_FALSE(one.link->Owing());

    Rig two({Fault(F::LoseAnswer, 0), Fault(F::LoseAnswer, 1)});
    EXPECT_FALSE(two.Read(0));
    EXPECT_FALSE(two.Read(0));
    ASSERT_TRUE(two.Read(0));
    EXPECT_EQ(two.Frames(), 5) << "two owed replies: three reads must agree";
}

// A reply that failed its checksum came whole: nothing of it is owed, and the next try is a plain read.
TEST(LinkRules, AWholeReplyThatFailsItsChecksumLeavesNothingOwed)
{
    Rig rig({Fault(F::Corrupt, 0, 10)});
    EXPECT_FALSE(rig.Read(0));
    EXPECT_FALSE(rig.link->Owing());
    ASSERT_TRUE(rig.Read(0));
    EXPECT_EQ(rig.Frames(), 2);
}

// A write whose acknowledgement was lost is taken once the block reads back as written; the
// acknowledgement that comes late is not taken for the next block's write, whose request the device
// never got.
TEST(LinkRules, ALateAcknowledgementIsNeverTakenForTheNextWrite)
{
    for (int64_t late : {400 * Ms, 1200 * Ms, 11500 * Ms}) {
        SCOPED_TRACE(late);
        Rig rig({Fault(F::Late, 0, 0, late), Fault(F::LoseRequest, 1)});
        const std::vector<uint8_t> first = Block_Content(20), second = Block_Content(21);
        ASSERT_TRUE(rig.Write_Until_Done(0, first));
        ASSERT_TRUE(rig.Write_Until_Done(1, second));
        const auto area = rig.memory.Memory(0)->begin() + Area;
        EXPECT_TRUE(std::equal(first.begin(), first.end(), area));
        EXPECT_TRUE(std::equal(second.begin(), second.end(), area + 128));
    }
}

// Whatever used the port before may still be answering: the link starts out owing one reply and an
// acknowledgement, and its first read is confirmed.
TEST(LinkRules, TheLinkStartsOutOwing)
{
    Device_Memory memory;
    SimLinkPort port(memory, {});
    BootLink link(port);
    EXPECT_TRUE(link.Owing());
    link.SendRequest(SelectorProgram, IdentificationAddress, CommandRead, 128);
    EXPECT_TRUE(link.ReceiveBlock());
    EXPECT_EQ(port.FramesSent(), 2);
    EXPECT_FALSE(link.Owing());
}

// The waits learn the device's pace: a wait in which nothing came gives it 300 ms more, and once
// in step it is given twice the time it took, so that a slow device is not taken for a silent one
// on every block.
TEST(LinkRules, TheWaitsLearnTheDevicesPace)
{
    Device_Memory memory;
    SimLinkPort port(memory, {}, 450 * Ms);
    BootLink link(port);
    bool inStep = false;
    for (int attempt = 0; attempt < 5 && !inStep; ++attempt)
        inStep = link.Resync();
    ASSERT_TRUE(inStep);
    const std::vector<uint8_t> data = Block_Content(3);
    for (int block = 0; block < 2; ++block) {
        bool written = false;
        for (int attempt = 0; attempt < 10 && !written; ++attempt) {
            link.SendBlock(SelectorProgram, Area + static_cast<uint32_t>(block) * 128, CommandWrite, data.data(), 128);
            written = link.WaitAck();
        }
        ASSERT_TRUE(written);
    }
    EXPECT_GE(link.AllowanceUs(), 880 * Ms);
    const int frames = port.FramesSent();
    link.SendBlock(SelectorProgram, Area + 2 * 128, CommandWrite, data.data(), 128);
    EXPECT_TRUE(link.WaitAck());
    EXPECT_EQ(port.FramesSent() - frames, 1) << "the slow device is now answered within its wait";
    EXPECT_LE(link.AllowanceUs(), 950 * Ms);
}

}  // namespace

namespace {

// For a device that answers only reads of 128 bytes: the confirming reads are of the block alone,
// each after 11 s of quiet, in which a late reply shows itself instead of standing in for one.
TEST(LinkRules, WithoutWideReadsConfirmingReadsWaitForAQuietLine)
{
    Rig rig({Fault(F::LoseAnswer, 0)});
    rig.link->SetWideReads(false);
    EXPECT_FALSE(rig.Read(0));
    const int64_t start = rig.port->NowUs();
    ASSERT_TRUE(rig.Read_Until_Good(0));
    EXPECT_GE(rig.port->NowUs() - start, BootLink::LongestWaitUs);
    EXPECT_FALSE(rig.link->Owing());
    for (int block = 1; block <= 3; ++block)
        EXPECT_TRUE(rig.Read_Until_Good(block)) << "block " << block;
}

}  // namespace
