// What the link puts on the line, against the simulated device in simulated time: nothing once the
// exchange is no longer wanted, and only requests the boot loader takes.

#include "link/link_port.h"
#include "link_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Boot_Frame;
using F = Link_Fault;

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
