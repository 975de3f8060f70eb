#include "link_model.h"

#include "engine/identify_tries.h"

#include <algorithm>

namespace {

constexpr uint32_t AreaStart = 0x4000;
constexpr int Block = Boot_Frame::BlockSize;
constexpr int ReadRetryPauseUs = 10000;

struct Run {
    SimLinkPort& Port;
    BootLink& Link;
    bool Gone = false;
    bool Stuck = false;

    bool Over()
    {
        Stuck = Stuck || Port.NowUs() > ModelLimitUs;
        Gone = Gone || Link.Trouble() == PortTrouble::DeviceGone;
        return Stuck || Gone;
    }

    bool Write(const std::vector<uint8_t>& file)
    {
        for (size_t offset = 0; offset < file.size(); offset += Block) {
            uint8_t block[Block] = {};
            std::copy_n(file.begin() + static_cast<long>(offset), std::min<size_t>(Block, file.size() - offset), block);
            for (;;) {
                Link.SendBlock(0, AreaStart + static_cast<uint32_t>(offset), Boot_Frame::CommandWrite, block, Block);
                if (Link.WaitAck())
                    break;
                if (Over())
                    return false;
            }
        }
        return true;
    }

    bool Read(size_t length, std::vector<uint8_t>& into)
    {
        for (size_t offset = 0; offset < length; offset += Block) {
            for (;;) {
                Link.SendRequest(0, AreaStart + static_cast<uint32_t>(offset), Boot_Frame::CommandRead, Block);
                if (Link.ReceiveBlock()) {
                    into.insert(into.end(), Link.Block, Link.Block + Link.BlockLength);
                    break;
                }
                if (Over())
                    return false;
                Port.Sleep(ReadRetryPauseUs);
            }
        }
        return true;
    }

    // -1: no valid identifier.
    int32_t Identify()
    {
        const Identify_Tries tries(Port.NowUs());
        for (;;) {
            Link.SendRequest(0, Boot_Frame::IdentificationAddress, Boot_Frame::CommandRead, Block);
            if (Link.ReceiveBlock()) {
                const uint8_t* b = Link.Block;
                return static_cast<int32_t>(uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3]);
            }
            if (Over() || Link.Trouble() != PortTrouble::None || !Link.Sent()
                || !tries.Another(Port.NowUs(), Link.ReplyAllowanceUs()))
                return -1;
            Port.Sleep(ReadRetryPauseUs);
        }
    }
};

std::vector<uint8_t> Area(Device_Memory& memory, size_t length)
{
    const auto begin = memory.Memory(0)->begin() + AreaStart;
    return {begin, begin + static_cast<long>(length)};
}

size_t First_Difference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& wanted)
{
    size_t i = 0;
    while (i < got.size() && i < wanted.size() && got[i] == wanted[i])
        ++i;
    return i;
}

// Until a device has acknowledged a write, the link gives the acknowledgement the longest wait: a
// fault before the first acknowledged write may cost that wait once.
int64_t First_Write_Allowance(const Model_Case& test)
{
    constexpr int FramesBeforeTheFirstWrite = 4;  // the start: three identifier reads and the 57-byte read
    constexpr int FramesAFaultMayAdd = 6;
    const bool writes = test.Job == Link_Job::WriteAndReadBack || test.Job == Link_Job::Write;
    const bool early = std::any_of(test.Faults.begin(), test.Faults.end(), [](const Link_Fault& f) {
        return f.Frame <= FramesBeforeTheFirstWrite + FramesAFaultMayAdd;
    });
    return writes && early ? BootLink::LongestWaitUs : 0;
}

}  // namespace

bool Device_Keeps_Answering(const std::vector<Link_Fault>& faults)
{
    return std::none_of(faults.begin(), faults.end(), [](const Link_Fault& f) {
        return f.What == Link_Fault::StopListening || f.What == Link_Fault::Vanish;
    });
}

int64_t Fault_Allowance(const std::vector<Link_Fault>& faults, const Device_Behaviour& device)
{
    // Each spoilt answer costs a wait and two exchanges, on a slow device also a write sent again
    // that the device carries out once more: the waits are twice what the device takes.
    const int64_t slowest = std::max({device.DataUs.value_or(0), device.AckUs.value_or(0), device.SlowPageUs});
    int64_t allowance = 0;
    for (const Link_Fault& fault : faults)
        allowance += fault.Count * (1000000 + 6 * slowest) + 2 * fault.Delay;
    return allowance;
}

bool Within_Specified_Waits(const Device_Behaviour& device)
{
    return device.DataUs.value_or(0) <= 480000 && device.AckUs.value_or(0) <= 10000000;
}

std::string Describe(const std::vector<Link_Fault>& faults)
{
    std::string text;
    for (const Link_Fault& fault : faults)
        text += (text.empty() ? "" : ", ") + fault.Describe();
    return text.empty() ? "no fault" : text;
}

Model_Result Run_Link_Model(const Model_Case& test, int64_t cleanUs, LinkTrace* trace)
{
    // One memory a thread, made once: a run only ever changes the area it writes, which the next
    // run lays anew, and the identification block.
    thread_local Device_Memory memory;
    memory.SetIdentifier(test.DeviceId);
    std::copy(test.Before.begin(), test.Before.end(), memory.Memory(0)->begin() + AreaStart);
    std::fill(memory.Memory(0)->begin() + AreaStart + static_cast<long>(test.Before.size()),
              memory.Memory(0)->begin() + AreaStart + static_cast<long>(std::max(test.Before.size(), test.File.size())),
              uint8_t{0xFF});
    SimLinkPort port(memory, test.Faults, test.DeviceUs, test.Device);
    BootLink link(port);
    link.SetTrace(trace);
    port.SetTrace(trace);
    Run run{port, link};

    Model_Result result;
    link.Resync();  // as the engine does once the port is open
    std::vector<uint8_t> read;
    bool done = false;
    switch (test.Job) {
    case Link_Job::WriteAndReadBack: done = run.Write(test.File) && run.Read(test.File.size(), read); break;
    // A write is proven by reading it back, as the sequences do: an acknowledgement may be another's.
    case Link_Job::Write: done = run.Write(test.File) && run.Read(test.File.size(), read); break;
    case Link_Job::Read: done = run.Read(test.Before.size(), read); break;
    case Link_Job::Identify: result.Identifier = run.Identify(); done = true; break;
    }
    result.ElapsedUs = port.NowUs();
    result.Frames = port.FramesSent();

    const bool answering = Device_Keeps_Answering(test.Faults);
    const bool holdsFile = Area(memory, test.File.size()) == test.File;
    bool ok = false;
    bool fileRight = holdsFile;
    switch (test.Job) {
    case Link_Job::WriteAndReadBack:
        ok = done && std::equal(test.File.begin(), test.File.end(), read.begin());
        result.Status = ok ? "OK" : done ? "Error After Read" : "Error";
        break;
    case Link_Job::Write:
        ok = done && std::equal(test.File.begin(), test.File.end(), read.begin());
        result.Status = ok ? "OK" : done ? "Error After Read" : "Error";
        break;
    case Link_Job::Read:
        ok = done;
        fileRight = read.size() >= test.Before.size()
                    && std::equal(test.Before.begin(), test.Before.end(), read.begin());
        result.Status = ok ? "OK" : "Error";
        break;
    case Link_Job::Identify:
        ok = result.Identifier == static_cast<int32_t>(test.DeviceId);
        fileRight = true;
        result.Status = ok ? "OK" : "Error";
        if (result.Identifier != -1 && !ok)
            result.Violation = "identifier " + std::to_string(result.Identifier) + " taken for the device's "
                               + std::to_string(test.DeviceId);
        break;
    }
    if (!result.Violation.empty())
        return result;
    // The identifier read is not retried without end: a device that stays silent for longer than
    // the wait for a reply, or spoils more than two answers, leaves its identifier unknown, which
    // stops the update; that is no false alarm.
    const bool longSilence = std::any_of(test.Faults.begin(), test.Faults.end(),
                                         [](const Link_Fault& f) { return f.Delay > 500000; });
    int spoilt = 0;
    for (const Link_Fault& fault : test.Faults)
        spoilt += fault.Count;
    const bool patient = test.Job != Link_Job::Identify || (!longSilence && spoilt <= 2);
    // A device slower than the waits it was described with may be given up.
    const bool described = Within_Specified_Waits(test.Device);
    const bool mustEndOk = answering && fileRight && patient && described;
    if (ok && !fileRight)
        result.Violation = "\"OK\" but " + std::string(test.Job == Link_Job::Read ? "the file read differs from the device"
                                                                                 : "the device does not hold the file")
                           + " from byte " + std::to_string(First_Difference(test.Job == Link_Job::Read ? read : Area(memory, test.File.size()),
                                                                             test.Job == Link_Job::Read ? test.Before : test.File));
    else if (!ok && mustEndOk)
        result.Violation = "\"" + result.Status + "\" although every fault was recoverable and the data is right";
    else if (answering && described && cleanUs > 0
             && result.ElapsedUs > cleanUs + Fault_Allowance(test.Faults, test.Device) + First_Write_Allowance(test))
        result.Violation = "took " + std::to_string(result.ElapsedUs / 1000) + " ms, clean "
                           + std::to_string(cleanUs / 1000) + " ms";
    return result;
}
