/*
 * Carries out an update run's transfers over a simulated link, in simulated time. Start_Write and
 * Start_Read only note what is to be moved; Follow then moves it block by block, so it must come
 * after one of them. Frames leave through BootLink and Hooked_Port, which acts on the schedule
 * before control returns to the sender. Stopped, Watch, Blocks and LastProgressUs are shared
 * between the port, the link's cancel check and the block loops, which is how a stop or a silence
 * ends a wait at any depth.
 */
#include "sim_run_device.h"

#include "engine/identify_tries.h"
#include "link/boot_link.h"

#include <QFile>
#include <algorithm>

namespace {
constexpr int Block = Boot_Frame::BlockSize;
constexpr int64_t ReadRetryPauseUs = 10000;
constexpr int64_t ImmediateFailurePauseUs = 100000;
}  // namespace

// Counts the frames, stops the run or changes the files on the frames the schedule names, and
// ends a wait at the silence bound, as the program's abort cuts the worker's wait short.
class Sim_Run_Device::Hooked_Port final : public LinkPort {
public:
    Hooked_Port(Sim_Run_Device& owner, SimLinkPort& sim) : Owner(owner), Sim(sim) {}

    bool IsOpen() const override { return Sim.IsOpen(); }
    void Purge() override { Sim.Purge(); }
    int Write(const char* data, int count) override
    {
        // Tested before the send, so the frame that triggers the stop is not itself counted: with
        // a stop at frame 3, counting begins with the next write.
        if (Owner.Stopped)
            ++Owner.FramesAfterStop;
        const int written = Sim.Write(data, count);
        const int frame = Sim.FramesSent() - 1;
        if (frame == Owner.Schedule.Stop_At_Frame)
            Owner.Stopped = true;
        if (frame == Owner.Schedule.Change_Files_At_Frame && Owner.Schedule.On_Change)
            Owner.Schedule.On_Change();
        return written;
    }
    int Read(char* buffer, int count) override { return Sim.Read(buffer, count); }
    int InQueueCount() override { return Sim.InQueueCount(); }
    bool WaitInput(int64_t timeoutUs) override { return Sim.WaitInput(Capped(timeoutUs)); }
    void Sleep(int64_t microseconds) override { Sim.Sleep(Capped(microseconds)); }
    int64_t NowUs() override { return Sim.NowUs(); }
    int64_t CharUs() const override { return Sim.CharUs(); }

private:
    // Shortens a wait to what is left of the silence bound. With a limit of 60 s, the last
    // progress at 10 s and the clock at 69.5 s, a 2 s wait becomes 0.5 s; past the bound it
    // becomes 0, not negative. Outside Follow there is no Watch, and only a stop shortens it.
    int64_t Capped(int64_t us)
    {
        if (Owner.Stopped)
            return 0;
        const int64_t limit = Owner.Schedule.Silence_Limit_Us;
        if (!Owner.Watch || limit <= 0)
            return us;
        return std::clamp<int64_t>(Owner.LastProgressUs + limit - Sim.NowUs(), 0, us);
    }

    Sim_Run_Device& Owner;
    SimLinkPort& Sim;
};

Sim_Run_Device::Sim_Run_Device(Device_Memory& memory, const Run_Schedule& schedule)
    : Schedule(schedule)
{
    memory.SetIdentifier(schedule.Board_Id);
    Sim = std::make_unique<SimLinkPort>(memory, schedule.Faults, 2000, schedule.Device);
    Port = std::make_unique<Hooked_Port>(*this, *Sim);
    Link = std::make_unique<BootLink>(*Port);
    Link->SetCancel([this] { return Stopped || (Watch && Watch->Silent(Blocks, Sim->NowUs())); });
}

Sim_Run_Device::~Sim_Run_Device() = default;

int Sim_Run_Device::Frames() const
{
    return Sim->FramesSent();
}

int64_t Sim_Run_Device::Now_Us() const
{
    return Sim->NowUs();
}

Port_Opening Sim_Run_Device::Open(const QByteArray&)
{
    Link->Resync();  // as the worker does once its port is open
    return Port_Opening::Opened;
}

// Asks again until a whole block arrives, the tries run out, the port fails or the run is stopped.
// The identifier is the block's first four bytes, highest first: 0, 0, 0, 37 gives 37.
Identity_Reading Sim_Run_Device::Identify(bool)
{
    Identity_Reading reading;
    const Identify_Tries tries(Sim->NowUs());
    while (!Stopped) {
        Link->SendRequest(Boot_Frame::SelectorProgram, Boot_Frame::IdentificationAddress, Boot_Frame::CommandRead, Block);
        if (Link->ReceiveBlock()) {
            const uint8_t* b = Link->Block;
            reading.Id = static_cast<int32_t>(uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3]);
            reading.Answer = IdentityAnswer::Valid;
            return reading;
        }
        // Stays set through later tries that get no answer, so one spoilt reply is enough to tell
        // Unusable from silence.
        if (Link->Answered())
            reading.Answer = IdentityAnswer::Unusable;
        if (Link->Trouble() != PortTrouble::None || !Link->Sent() || !tries.Another(Sim->NowUs(), Link->ReplyAllowanceUs()))
            return reading;
        Port->Sleep(ReadRetryPauseUs);
    }
    return reading;
}

bool Sim_Run_Device::Start_Write(int area, const QString&, const std::vector<uint8_t>& bytes)
{
    Writing = true;
    First = Program_Area_Start(area);
    // Follow sends from this copy, so a file changed during the phase cannot alter what is
    // written.
    Outgoing = bytes;
    return true;
}

bool Sim_Run_Device::Start_Read(int area, int64_t length, const QString& file)
{
    // Creates or empties the file now, so that a path that cannot be opened fails before any frame
    // is sent.
    QFile into(file);
    if (!into.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    Writing = false;
    First = Program_Area_Start(area);
    Length = length;
    Into = file;
    return true;
}

Transfer_End Sim_Run_Device::Follow()
{
    Blocks = 0;
    // Silence is measured from the start of this transfer, not from the end of the previous one.
    LastProgressUs = Sim->NowUs();
    Watch = std::make_unique<Silence_Watch>(Schedule.Silence_Limit_Us, LastProgressUs);
    const Transfer_End end = Writing ? Write_Blocks() : Read_Blocks();
    Watch.reset();
    return end;
}

// A stop takes precedence over a lost port, and that over silence. The result is assigned only
// when the transfer is over.
bool Sim_Run_Device::Over(Transfer_End& end)
{
    if (Stopped)
        end = Transfer_End::Stopped;
    else if (Link->Trouble() == PortTrouble::DeviceGone)
        end = Transfer_End::PortLost;
    else if (Watch->Silent(Blocks, Sim->NowUs()))
        end = Transfer_End::DeviceSilent;
    else
        return false;
    EndedSilent = end == Transfer_End::DeviceSilent;
    return true;
}

Transfer_End Sim_Run_Device::Write_Blocks()
{
    Transfer_End end = Transfer_End::Done;
    for (size_t offset = 0; offset < Outgoing.size(); offset += Block) {
        // A short last block is filled up with zeros.
        uint8_t block[Block] = {};
        std::copy_n(Outgoing.begin() + static_cast<long>(offset), std::min<size_t>(Block, Outgoing.size() - offset), block);
        for (;;) {
            if (Over(end))
                return end;
            Link->SendBlock(Boot_Frame::SelectorProgram, First + static_cast<uint32_t>(offset), Boot_Frame::CommandWrite,
                            block, Block);
            if (Link->WaitAck())
                break;
            // A failing port may return without using any time; the pause moves the simulated
            // clock on, so that this otherwise unlimited retry reaches the silence bound.
            if (Link->Trouble() != PortTrouble::None)
                Port->Sleep(ImmediateFailurePauseUs);
        }
        ++Blocks;
        LastProgressUs = Sim->NowUs();
    }
    return end;
}

Transfer_End Sim_Run_Device::Read_Blocks()
{
    Transfer_End end = Transfer_End::Done;
    QByteArray read;
    for (int64_t offset = 0; offset < Length; offset += Block) {
        for (;;) {
            if (Over(end))
                return end;
            Link->SendRequest(Boot_Frame::SelectorProgram, First + static_cast<uint32_t>(offset), Boot_Frame::CommandRead,
                              Block);
            if (Link->ReceiveBlock())
                break;
            Port->Sleep(Link->Trouble() == PortTrouble::None ? ReadRetryPauseUs : ImmediateFailurePauseUs);
        }
        read.append(reinterpret_cast<const char*>(Link->Block), Link->BlockLength);
        ++Blocks;
        LastProgressUs = Sim->NowUs();
    }
    // The file is filled only after the last block, so a read that ends early leaves it empty.
    QFile into(Into);
    if (!into.open(QIODevice::WriteOnly | QIODevice::Truncate) || into.write(read) != read.size())
        return Transfer_End::Incomplete;
    return end;
}

void Sim_Run_Device::Pause(int milliseconds)
{
    Port->Sleep(int64_t{milliseconds} * 1000);
}
