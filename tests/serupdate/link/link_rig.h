#pragma once

// What the tests of the link's rules in simulated time share: a link in step with a simulated device
// whose program area holds known blocks, and the faults armed on its exchanges.

#include "fault_space.h"
#include "link/boot_link.h"
#include "sim_link_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

inline constexpr uint32_t Area = 0x4000;
inline constexpr int64_t Ms = 1000;

inline Link_Fault Fault(Link_Fault::Kind kind, int frame, int position = 0, int64_t delay = 0)
{
    Link_Fault fault;
    fault.What = kind;
    fault.Frame = frame;
    fault.Position = position;
    fault.Delay = delay;
    return fault;
}

inline std::vector<uint8_t> Block_Content(int block)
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
        link->SendRequest(Boot_Frame::SelectorProgram, Area + static_cast<uint32_t>(block) * 128,
                          Boot_Frame::CommandRead, 128);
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
        link->SendBlock(Boot_Frame::SelectorProgram, Area + static_cast<uint32_t>(block) * 128,
                        Boot_Frame::CommandWrite, data.data(), 128);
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
