// The simulated device in simulated time, driven with raw frames through its port: each device
// behaviour and each fault kind of the proofs does what it says, to the microsecond of the wire.

#include "fault_space.h"
#include "raw_line.h"
#include "sim_link_port.h"

#include <gtest/gtest.h>

namespace {

using F = Link_Fault;

using Raw::Block;
using Raw::Ok_Ack;
using Raw::Read_Block;
using Raw::Refusal;
using Raw::Reply_Of;

constexpr int64_t Ms = 1000;
constexpr int64_t Char = 87;  // microseconds of one byte on the wire
constexpr uint32_t Area = Raw::Area;

std::string Write_Block(int n)
{
    return Raw::Write_Block(Area + 128 * static_cast<uint32_t>(n), n);
}

struct Rig {
    explicit Rig(std::vector<Link_Fault> faults = {}, Device_Behaviour behaviour = {}, int64_t deviceUs = 2 * Ms)
    {
        for (int n = 0; n < 16; ++n) {
            const std::vector<uint8_t> block = Block(n);
            std::copy(block.begin(), block.end(), memory.Memory(0)->begin() + Area + 128 * n);
        }
        port = std::make_unique<SimLinkPort>(memory, std::move(faults), deviceUs, behaviour);
    }

    // Sends one write of the port (one frame number, whatever it holds); returns the time it began.
    int64_t Send(const std::string& bytes)
    {
        const int64_t at = port->NowUs();
        port->Write(bytes.data(), static_cast<int>(bytes.size()));
        return at;
    }

    struct Piece {
        std::string Bytes;
        int64_t First = -1;  // arrival of its first byte
        int64_t Last = -1;   // and of its last
    };
    // The next `count` bytes within a simulated minute; fewer when no more come.
    Piece Next(size_t count)
    {
        Piece piece;
        const int64_t until = port->NowUs() + 60000 * Ms;
        while (piece.Bytes.size() < count && port->WaitInput(until - port->NowUs())) {
            char byte;
            if (port->Read(&byte, 1) != 1)
                continue;
            if (piece.Bytes.empty())
                piece.First = port->NowUs();
            piece.Last = port->NowUs();
            piece.Bytes += byte;
        }
        return piece;
    }

    Device_Memory memory;
    std::unique_ptr<SimLinkPort> port;
};

TEST(SimLinkPortDevice, StrictRefusesWhatTheUpdaterDoesNotSend)
{
    Device_Behaviour err;
    err.Strict = Strictness::Err;
    Rig rig({}, err);
    rig.Send(Raw::Read(0, 0x3EFFF, 129));
    EXPECT_EQ(rig.Next(Refusal.size()).Bytes, Refusal);
    rig.Send(Raw::Read(0, 0x3FFF));
    EXPECT_EQ(rig.Next(Refusal.size()).Bytes, Refusal);
    rig.Send(Read_Block(1));
    EXPECT_EQ(rig.Next(258).Bytes, Reply_Of(1));

    Device_Behaviour silent;
    silent.Strict = Strictness::Silent;
    Rig quiet({}, silent);
    quiet.Send(Raw::Read(0, 0x3EFFF, 129));
    EXPECT_EQ(quiet.Next(1).Bytes, "");
    quiet.Send(Raw::Write(0, Area, std::vector<uint8_t>(64, 0)));
    EXPECT_EQ(quiet.Next(1).Bytes, "");
    EXPECT_EQ(std::vector<uint8_t>(quiet.memory.Memory(0)->begin() + Area, quiet.memory.Memory(0)->begin() + Area + 128), Block(0));
    quiet.Send(Read_Block(2));
    EXPECT_EQ(quiet.Next(258).Bytes, Reply_Of(2));
}

TEST(SimLinkPortDevice, FramesWrittenBackToBackFollowOneAnotherOnTheWire)
{
    Device_Behaviour silent;
    silent.Strict = Strictness::Silent;
    Rig rig({}, silent);
    const int64_t sent = rig.Send(Raw::Read(0, 0x3FFF));  // ignored: nothing to wait behind
    rig.Send(Read_Block(1));
    const Rig::Piece reply = rig.Next(259);
    EXPECT_EQ(reply.Bytes, Reply_Of(1));
    EXPECT_EQ(reply.First - sent, 2 * 15 * Char + 2 * Ms + Char);
}

TEST(SimLinkPortDevice, DataRepliesAndAcknowledgementsTakeTheirOwnTimes)
{
    Device_Behaviour slow;
    slow.DataUs = 480 * Ms;
    slow.AckUs = 10000 * Ms;
    Rig rig({}, slow);
    for (int n = 0; n < 2; ++n) {
        const int64_t sent = rig.Send(Read_Block(n));
        const Rig::Piece reply = rig.Next(258);
        EXPECT_EQ(reply.Bytes, Reply_Of(n));
        EXPECT_EQ(reply.First - sent, 15 * Char + 480 * Ms + Char);
    }
    const int64_t sent = rig.Send(Write_Block(3));
    const Rig::Piece ack = rig.Next(Ok_Ack.size());
    EXPECT_EQ(ack.Bytes, Ok_Ack);
    EXPECT_EQ(ack.First - sent, 273 * Char + 10000 * Ms + Char);
}

TEST(SimLinkPortDevice, TheFirstWriteIntoEachFlashPageIsSlow)
{
    Device_Behaviour pages;
    pages.SlowPageUs = 600 * Ms;
    Rig rig({}, pages);
    // Blocks 0-7 share the first 1 KiB page, block 8 begins the next.
    for (auto [block, extra] : {std::pair{0, 600 * Ms}, {1, int64_t{0}}, {7, int64_t{0}}, {8, 600 * Ms}, {0, int64_t{0}}}) {
        const int64_t sent = rig.Send(Write_Block(block));
        const Rig::Piece ack = rig.Next(Ok_Ack.size());
        EXPECT_EQ(ack.Bytes, Ok_Ack) << block;
        EXPECT_EQ(ack.First - sent, 273 * Char + 2 * Ms + extra + Char) << block;
    }
}

TEST(SimLinkPortDevice, BusyModesJudgeEachByteByItsArrival)
{
    // A block read, 249 filler bytes and a carriage return, then another block read, all on one
    // write: the filler and the first 7 bytes of the second read arrive during A's reply.
    const std::string frames = Read_Block(0) + std::string(249, 'Z') + "\r" + Read_Block(3);
    struct Case {
        Busy_Mode Busy;
        std::string Answers;
    };
    for (const Case& test : {Case{Busy_Mode::Queue, Reply_Of(0) + Refusal + Reply_Of(3)}, Case{Busy_Mode::Lose, Reply_Of(0)},
                             Case{Busy_Mode::Overrun, Reply_Of(0) + Refusal}}) {
        Device_Behaviour behaviour;
        behaviour.Busy = test.Busy;
        behaviour.Strict = Strictness::Err;
        Rig rig({}, behaviour, 0);
        rig.Send(frames);
        EXPECT_EQ(rig.Next(test.Answers.size() + 1).Bytes, test.Answers) << Busy_Mode_Name(test.Busy);
        rig.Send(Read_Block(4));
        EXPECT_EQ(rig.Next(258).Bytes, Reply_Of(4)) << Busy_Mode_Name(test.Busy);
    }
}

TEST(SimLinkPortDevice, TwiceSendsTheAnswerAgainAndStaysBusyUntilThen)
{
    Device_Behaviour lose;
    lose.Busy = Busy_Mode::Lose;
    Rig rig({Fault_Space::Make(F::Twice, 0, 0, 20 * Ms)}, lose);
    rig.Send(Write_Block(2));
    const Rig::Piece first = rig.Next(Ok_Ack.size());
    rig.Send(Read_Block(5));  // comes between the copies: lost
    const Rig::Piece second = rig.Next(Ok_Ack.size());
    EXPECT_EQ(first.Bytes, Ok_Ack);
    EXPECT_EQ(second.Bytes, Ok_Ack);
    EXPECT_EQ(second.First - first.Last, 20 * Ms + Char);
    EXPECT_EQ(rig.Next(1).Bytes, "");
    rig.Send(Read_Block(6));
    EXPECT_EQ(rig.Next(258).Bytes, Reply_Of(6));
}

TEST(SimLinkPortDevice, ResetDropsWhatIsQueuedAndSendsTheBanner)
{
    Device_Behaviour device;
    device.Banner = "\r\nBOOT O.K.\r\n";
    // Frame 0's reply is 500 ms late; frame 1 resets the device before it comes.
    Rig rig({Fault_Space::Make(F::Late, 0, 0, 500 * Ms), Fault_Space::Make(F::Reset, 1, 0, 100 * Ms)}, device);
    rig.Send(Read_Block(1));
    rig.port->Sleep(50 * Ms);
    const int64_t reset = rig.Send(Read_Block(2));
    rig.port->Sleep(60 * Ms);
    rig.Send(Read_Block(3));  // while it restarts: lost
    const Rig::Piece banner = rig.Next(device.Banner.size() + 1);
    EXPECT_EQ(banner.Bytes, device.Banner);
    EXPECT_EQ(banner.First - reset, 15 * Char + 100 * Ms + Char);
    rig.Send(Read_Block(4));
    EXPECT_EQ(rig.Next(259).Bytes, Reply_Of(4));
}

TEST(SimLinkPortDevice, QuietTakesNoRequestForItsTime)
{
    Rig rig({Fault_Space::Make(F::Quiet, 0, 0, 3000 * Ms)});
    rig.Send(Read_Block(1));
    rig.port->Sleep(2900 * Ms);
    rig.Send(Read_Block(2));  // still quiet: lost
    rig.port->Sleep(200 * Ms);
    // 1.3 ms of frame 0, then 3 s of quiet: over when frame 2 comes.
    const int64_t sent = rig.Send(Read_Block(3));
    const Rig::Piece reply = rig.Next(259);
    EXPECT_EQ(reply.Bytes, Reply_Of(3));
    EXPECT_EQ(reply.First - sent, 15 * Char + 2 * Ms + Char);
}

TEST(SimLinkPortDevice, AnswersLostInABurst)
{
    Rig rig({Fault_Space::Burst(F::LoseAnswer, 0, 35)});
    for (int frame = 0; frame < 35; ++frame) {
        rig.Send(Read_Block(frame % 16));
        EXPECT_EQ(rig.Next(1).Bytes, "") << frame;
    }
    rig.Send(Read_Block(9));
    EXPECT_EQ(rig.Next(259).Bytes, Reply_Of(9));
    EXPECT_EQ(Fault_Space::Burst(F::LoseAnswer, 4, 35).Describe(), "lose-answer@4 x35");
}

}  // namespace
