// The simulated device on its pseudo-terminal, driven with raw frames: each way it can behave
// (strict, slow replies, slow flash pages, deaf while busy, answering twice, reset, quiet, answers
// lost in bursts) seen in what comes back and when. Times are held against the wire pace with
// bounds that leave room for a loaded machine.

#include "raw_line.h"
#include "sim_device.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Raw::Clock;
using std::chrono::milliseconds;

using Raw::Block;
using Raw::Ok_Ack;
using Raw::Read_Block;
using Raw::Refusal;
using Raw::Reply_Of;
using Raw::Write_Block;

constexpr uint32_t Area = Raw::Area;
constexpr int Blocks = 16;
const std::string Banner = "\r\nBOOT O.K.\r\n";

std::string Blank_Reply(size_t bytes)
{
    return Raw::Data(std::vector<uint8_t>(bytes, 0xFF));
}

milliseconds Since(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<milliseconds>(to - from);
}

// A device whose program area holds Block(n) in block n, and the raw line to it.
struct Rig {
    explicit Rig(std::vector<std::string> options) : device(std::move(options)), line(device.Port())
    {
        for (int n = 0; n < Blocks; ++n)
            device.Write("program", Area + 128 * static_cast<uint32_t>(n), Block(n));
    }

    // Sends a frame and returns its answer of `length` bytes.
    std::string Exchange(const std::string& frame, size_t length)
    {
        line.Send(frame);
        return line.Next(length).Bytes;
    }

    // Waits until the device has taken `requests` requests in all.
    void Await_Requests(int requests)
    {
        const Clock::time_point deadline = Clock::now() + 10s;
        while (device.Counted().Requests < requests && Clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        ASSERT_EQ(device.Counted().Requests, requests);
    }

    SimDevice device;
    Raw::Line line;
};

struct Request_Case {
    const char* Name;
    std::string Frame;
    std::string Answer;  // empty: refused
};

std::vector<Request_Case> Request_Cases()
{
    std::string truncated = Write_Block(0x24000, 1);
    truncated.erase(truncated.size() - 3, 2);
    std::string badChecksum = Write_Block(0x24000, 1);
    badChecksum[badChecksum.size() - 2] ^= 1;
    return {
        {"first program block", Raw::Read(0, 0x4000), Reply_Of(0)},
        {"last program block", Raw::Read(0, 0x23F80), Blank_Reply(128)},
        {"project area", Raw::Read(0, 0x24000), Blank_Reply(128)},
        {"last block of area 2", Raw::Read(0, 0x3BF80), Blank_Reply(128)},
        {"identification block", Raw::Read(0, 0x3F000), Raw::Data(std::vector<uint8_t>(128, 0))},
        {"external PG area", Raw::Read(1, 0x0000), Blank_Reply(128)},
        {"last block of the Var area", Raw::Read(1, 0x1FF80), Blank_Reply(128)},
        {"57-byte test read", Raw::Read(1, 0, 57), Blank_Reply(57)},
        {"block write", Write_Block(0x24080, 1), Ok_Ack},
        {"erase of external memory", Raw::Request(1, 0, 0x04, 0), "04:O.K.\r"},
        {"129-byte read before the identification block", Raw::Read(0, 0x3EFFF, 129), ""},
        {"read one byte before the program area", Raw::Read(0, 0x3FFF), ""},
        {"read one byte off the block grid", Raw::Read(0, 0x4001), ""},
        {"read half a block off the grid", Raw::Read(0, 0x4040), ""},
        {"read past area 2", Raw::Read(0, 0x3C000), ""},
        {"read past the identification block", Raw::Read(0, 0x3F080), ""},
        {"read of program memory at 0", Raw::Read(0, 0), ""},
        {"read past the Var area", Raw::Read(1, 0x20000), ""},
        {"read of 64 bytes", Raw::Read(0, 0x4000, 64), ""},
        {"read of 256 bytes", Raw::Read(0, 0x4000, 256), ""},
        {"57-byte read of program memory", Raw::Read(0, 0x4000, 57), ""},
        {"57-byte read of external memory elsewhere", Raw::Read(1, 0x80, 57), ""},
        {"write of 64 bytes", Raw::Write(0, 0x24100, std::vector<uint8_t>(64, 0x11)), ""},
        {"write with a wrong checksum", badChecksum, ""},
        {"write one digit short", truncated, ""},
        {"erase of program memory", Raw::Request(0, 0, 0x04, 0), ""},
        {"erase at an address", Raw::Request(1, 0x80, 0x04, 0), ""},
        {"read with a digit too many", Raw::Read(0, 0x4000).insert(14, "0"), ""},
        {"lower-case digits", "00004a00030080\r", ""},
        {"unknown command", Raw::Request(0, 0x4000, 0x05, 128), ""},
        {"empty frame", "\r", ""},
    };
}

TEST(SimDeviceStrict, AnswersErrToAnyRequestTheUpdaterDoesNotSend)
{
    Rig rig({"--strict", "err"});
    int refused = 0;
    for (const Request_Case& test : Request_Cases()) {
        const std::string wanted = test.Answer.empty() ? Refusal : test.Answer;
        EXPECT_EQ(rig.Exchange(test.Frame, wanted.size()), wanted) << test.Name;
        refused += test.Answer.empty();
    }
    EXPECT_EQ(rig.device.Counted().Refused, refused);
    // A refused write stores nothing.
    EXPECT_EQ(rig.device.Read("program", 0x24100, 64), std::vector<uint8_t>(64, 0xFF));
    EXPECT_EQ(rig.device.Read("program", 0x24080, 128), Block(1));
}

TEST(SimDeviceStrict, SilentIgnoresWhatItRefuses)
{
    Rig rig({"--strict", "silent"});
    for (const Request_Case& test : Request_Cases()) {
        // Answers come in turn: whatever the device answered would come before the next reply.
        const std::string wanted = (test.Answer.empty() ? "" : test.Answer) + Reply_Of(2);
        EXPECT_EQ(rig.Exchange(test.Frame + Read_Block(2), wanted.size()), wanted) << test.Name;
    }
}

TEST(SimDeviceStrict, LenientUnlessToldAndSwitchedByCommand)
{
    Rig rig({});
    const std::vector<uint8_t> wide(rig.device.Read("program", 0x3EFFF, 129));
    EXPECT_EQ(rig.Exchange(Raw::Read(0, 0x3EFFF, 129), 260), Raw::Data(wide));
    const std::vector<uint8_t> first = Block(0);
    EXPECT_EQ(rig.Exchange(Raw::Read(0, 0x4000, 64), 130), Raw::Data({first.begin(), first.begin() + 64}));
    rig.device.Ok("strict err");
    EXPECT_EQ(rig.Exchange(Raw::Read(0, 0x4000, 64), Refusal.size()), Refusal);
    rig.device.Ok("strict off");
    EXPECT_EQ(rig.Exchange(Raw::Read(0, 0x4001, 1), 4), Raw::Data({first[1]}));
    EXPECT_EQ(rig.device.Command("strict sometimes").rfind("error", 0), 0u);
}

TEST(SimDeviceDelays, DataRepliesAndAcknowledgementsEachTakeTheirOwnTime)
{
    Rig rig({"--delay-data", "480", "--delay-ack", "2500"});
    for (int n = 0; n < 3; ++n) {
        const Clock::time_point sent = rig.line.Send(Read_Block(n));
        const Raw::Line::Piece reply = rig.line.Next(258);
        EXPECT_EQ(reply.Bytes, Reply_Of(n));
        // 1.3 ms of request and 480 ms of the device before the first byte, every time.
        EXPECT_GE(Since(sent, reply.First), 481ms);
        EXPECT_LT(Since(sent, reply.First), 2000ms);
    }
    const Clock::time_point sent = rig.line.Send(Write_Block(0x24000, 3));
    const Raw::Line::Piece ack = rig.line.Next(Ok_Ack.size());
    EXPECT_EQ(ack.Bytes, Ok_Ack);
    EXPECT_GE(Since(sent, ack.First), 2523ms);  // 23.7 ms of write frame, then the device's time
    EXPECT_LT(Since(sent, ack.First), 4500ms);

    rig.device.Ok("delay-ack 100");
    const Clock::time_point again = rig.line.Send(Write_Block(0x24000, 4));
    const Raw::Line::Piece quick = rig.line.Next(Ok_Ack.size());
    EXPECT_GE(Since(again, quick.First), 123ms);
    EXPECT_LT(Since(again, quick.First), 2000ms);
}

// Acknowledgements and refusals end as the device is told: CR, CR LF, LF CR, or nothing.
TEST(SimDeviceAckEnd, AcknowledgementsAndRefusalsEndAsTold)
{
    const struct {
        const char* End;
        std::string Ack;
        std::string Refused;
    } cases[] = {
        {"cr", "02:O.K.\r", "ERR.\r"},
        {"crlf", "02:O.K.\r\n", "ERR.\r\n"},
        {"lfcr", "02:O.K.\n\r", "ERR.\n\r"},
        {"none", "02:O.K.", "ERR."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.End);
        Rig rig({"--strict", "err", "--ack-end", test.End});
        EXPECT_EQ(rig.Exchange(Write_Block(0x24000, 3), test.Ack.size()), test.Ack);
        EXPECT_EQ(rig.Exchange(Raw::Read(0, 0x4001, 1), test.Refused.size()), test.Refused);
        EXPECT_EQ(rig.Exchange(Read_Block(2), 258), Reply_Of(2)) << "nothing more came";
    }
}

// Behind the FTDI-like adapter, what the device sends comes in packets: 62 bytes at once when
// they are full, the rest when the latency timer runs out, which the adapter reads from the file
// the system shows it in, so that the driver's low-latency mode reaches it.
TEST(SimDeviceAdapter, AnswersComeInPacketsWhenFullOrWhenTheTimerRunsOut)
{
    const std::string timerFile = ::testing::TempDir() + "/latency_timer";
    std::ofstream(timerFile) << "50\n";
    Rig rig({"--delay", "2", "--adapter", "ftdi:16:" + timerFile});
    rig.line.Send(Read_Block(1));
    const Raw::Line::Piece packet = rig.line.Next(62);
    EXPECT_LT(Since(packet.First, packet.Last), 3ms) << "62 bytes in one piece, not at wire pace (5.4 ms)";
    EXPECT_EQ(rig.line.Next(258 - 62).Bytes, Reply_Of(1).substr(62));

    milliseconds slowest{0};
    for (int n = 0; n < 3; ++n) {
        const Clock::time_point sent = rig.line.Send(Write_Block(0x24000, n));
        const Raw::Line::Piece ack = rig.line.Next(Ok_Ack.size());
        EXPECT_EQ(ack.Bytes, Ok_Ack);
        slowest = std::max(slowest, Since(sent, ack.First));
    }
    // 23.7 ms of write frame, 2 ms in the device, 0.7 ms of acknowledgement, then held until the
    // 50 ms timer runs out.
    EXPECT_GE(slowest, 45ms);

    std::ofstream(timerFile) << "1\n";
    std::this_thread::sleep_for(50ms);
    milliseconds quickest{1000};
    for (int n = 0; n < 3; ++n) {
        const Clock::time_point sent = rig.line.Send(Write_Block(0x24000, n));
        const Raw::Line::Piece ack = rig.line.Next(Ok_Ack.size());
        EXPECT_EQ(ack.Bytes, Ok_Ack);
        quickest = std::min(quickest, Since(sent, ack.First));
    }
    EXPECT_LT(quickest, 40ms);
}

TEST(SimDeviceSlowPages, TheFirstWriteIntoEachPageTakesLonger)
{
    Rig rig({"--delay", "0", "--slow-page", "1500"});
    struct Step {
        uint32_t Address;
        bool Slow;
    };
    auto run = [&rig](const std::vector<Step>& steps, const char* round) {
        for (const Step& step : steps) {
            const Clock::time_point sent = rig.line.Send(Write_Block(step.Address, 7));
            const Raw::Line::Piece ack = rig.line.Next(Ok_Ack.size(), 20s);
            EXPECT_EQ(ack.Bytes, Ok_Ack) << round << " " << step.Address;
            if (step.Slow)
                EXPECT_GE(Since(sent, ack.First), 1523ms) << round << " " << step.Address;
            else
                EXPECT_LT(Since(sent, ack.First), 1000ms) << round << " " << step.Address;
        }
    };
    // 1 KiB pages: 0x4000-0x43FF, 0x4400-0x47FF.
    run({{0x4000, true}, {0x4080, false}, {0x4380, false}, {0x4400, true}, {0x4000, false}, {0x24000, true}},
        "1 KiB pages");
    const Clock::time_point sent = rig.line.Send(Read_Block(9));
    EXPECT_LT(Since(sent, rig.line.Next(258).First), 1000ms);  // reads are never slow

    rig.device.Ok("slow-page 1500 256");  // pages counted afresh
    run({{0x4000, true}, {0x4080, false}, {0x4100, true}}, "256-byte pages");
    rig.device.Ok("reset 0");  // a reset forgets which pages were erased
    EXPECT_EQ(rig.line.Next(Banner.size()).Bytes, Banner);
    run({{0x4080, true}}, "after a reset");
    rig.device.Ok("erase program");
    run({{0x4080, true}}, "after an erase");
}

struct Busy_Case {
    const char* Mode;
    const char* Strict;
    std::string Answers;  // to A + J + D, before C is sent
    int Requests;         // that reached the parser, C included
};

TEST(SimDeviceBusy, BytesArrivingWhileBusyAreQueuedLostWholeOrLostOneByOne)
{
    // One write: A (a block read), J (249 filler bytes and a carriage return), D (a block read).
    // By their paced arrival, J's bytes and the first 7 of D's come while the device sends A's
    // reply (258 bytes from A's carriage return on, with no device time); the rest of D comes
    // after it. C is sent once that has been answered.
    const std::string j = std::string(249, 'Z') + "\r";
    const std::vector<Busy_Case> cases = {
        {"queue", "err", Reply_Of(0) + Refusal + Reply_Of(3), 4},
        {"lose", "err", Reply_Of(0), 2},
        {"overrun", "err", Reply_Of(0) + Refusal, 3},
        {"overrun", "off", Reply_Of(0) + "??:ERR!\r", 3},
    };
    for (const Busy_Case& test : cases) {
        Rig rig({"--delay-data", "0", "--busy", test.Mode, "--strict", test.Strict});
        rig.line.Send(Read_Block(0) + j + Read_Block(3));
        EXPECT_EQ(rig.line.Next(test.Answers.size()).Bytes, test.Answers) << test.Mode << " " << test.Strict;
        // Nothing else was on its way: the next bytes are C's reply.
        EXPECT_EQ(rig.Exchange(Read_Block(4), 258), Reply_Of(4)) << test.Mode << " " << test.Strict;
        EXPECT_EQ(rig.device.Counted().Requests, test.Requests) << test.Mode << " " << test.Strict;
    }
}

TEST(SimDeviceTwice, TheAnswerComesAgainAndTheDeviceIsBusyUntilThen)
{
    Rig rig({"--delay", "0"});
    rig.device.Ok("fault twice 1 300");
    const Clock::time_point sent = rig.line.Send(Read_Block(5));
    const Raw::Line::Piece first = rig.line.Next(258);
    const Raw::Line::Piece second = rig.line.Next(258);
    EXPECT_EQ(first.Bytes, Reply_Of(5));
    EXPECT_EQ(second.Bytes, Reply_Of(5));
    // The request, the first copy (22.4 ms), 300 ms, then the second copy.
    EXPECT_GE(Since(sent, second.First), 323ms);
    EXPECT_LT(Since(sent, second.First), 2500ms);

    // A request sent between the two copies: queued behind the second one, or lost.
    for (const char* mode : {"queue", "lose"}) {
        rig.device.Ok(std::string("busy ") + mode);
        rig.device.Ok("fault twice 1 600");
        rig.line.Send(Write_Block(0x24000, 6));
        EXPECT_EQ(rig.line.Next(Ok_Ack.size()).Bytes, Ok_Ack) << mode;
        rig.line.Send(Read_Block(7));
        EXPECT_EQ(rig.line.Next(Ok_Ack.size()).Bytes, Ok_Ack) << mode;
        if (std::string(mode) == "queue") {
            EXPECT_EQ(rig.line.Next(258).Bytes, Reply_Of(7)) << mode;
        }
        EXPECT_EQ(rig.Exchange(Read_Block(8), 258), Reply_Of(8)) << mode;
    }
}

TEST(SimDeviceReset, DropsTheRequestAndWhatIsQueuedThenSendsTheBanner)
{
    Rig rig({"--delay", "0"});
    rig.device.Ok("fault reset 1 300");
    // A resets the device; B comes while it restarts and is lost.
    const Clock::time_point sent = rig.line.Send(Read_Block(1) + Read_Block(2));
    const Raw::Line::Piece banner = rig.line.Next(Banner.size());
    EXPECT_EQ(banner.Bytes, Banner);
    EXPECT_GE(Since(sent, banner.First), 300ms);
    EXPECT_LT(Since(sent, banner.First), 2000ms);
    EXPECT_EQ(rig.Exchange(Read_Block(3), 258), Reply_Of(3));

    // The command resets at once: the answer still to come never comes; the banner is settable.
    rig.device.Ok("banner HELLO\\r\\n");
    rig.device.Ok("delay-data 1500");
    const int before = rig.device.Counted().Requests;
    rig.line.Send(Read_Block(4));
    rig.Await_Requests(before + 1);
    const Clock::time_point reset = Clock::now();
    rig.device.Ok("reset 200");
    const Raw::Line::Piece hello = rig.line.Next(7);
    EXPECT_EQ(hello.Bytes, "HELLO\r\n");
    EXPECT_GE(Since(reset, hello.First), 200ms);
    rig.device.Ok("delay-data 0");
    EXPECT_EQ(rig.Exchange(Read_Block(5), 258), Reply_Of(5));
}

TEST(SimDeviceQuiet, TakesNothingAndSendsNothingForItsTime)
{
    Rig rig({"--delay", "0"});
    rig.device.Ok("fault quiet 1 1500");
    const Clock::time_point sent = rig.line.Send(Read_Block(1) + Read_Block(2));
    // Asked again and again until it answers: the first answer is to a request after the quiet.
    const Clock::time_point deadline = Clock::now() + 15s;
    while (Clock::now() < deadline && !rig.line.Await(1, 0ms)) {
        rig.line.Send(Read_Block(9));
        rig.line.Await(1, 100ms);
    }
    const Raw::Line::Piece reply = rig.line.Next(258);
    EXPECT_EQ(reply.Bytes, Reply_Of(9));
    EXPECT_GE(Since(sent, reply.First), 1500ms);
    EXPECT_LT(Since(sent, reply.First), 5000ms);
}

TEST(SimDeviceBursts, ThirtyFiveAnswersInARowAreLost)
{
    for (int burst : {31, 35, 41}) {
        Rig rig({"--delay", "0"});
        rig.device.Ok("fault lose " + std::to_string(burst));
        std::string frames;
        for (int i = 0; i < burst; ++i)
            frames += Read_Block(i % Blocks);
        // Served in turn, the burst's answers lost: the first reply is the next request's.
        EXPECT_EQ(rig.Exchange(frames + Read_Block(15), 258), Reply_Of(15)) << burst;
        EXPECT_EQ(rig.device.Counted().Reads, burst + 1) << burst;
        EXPECT_EQ(rig.Exchange(Read_Block(14), 258), Reply_Of(14)) << burst;
    }
}

}  // namespace
