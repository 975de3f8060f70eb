// The transfer worker's thread: its start and end, the port, and one step of the running request
// at each pass.

#include "engine/transfer_worker.h"

#include "engine/block_file.h"
#include "link/boot_link.h"
#include "link/link_trace.h"
#include "link/terminal_link_port.h"
#include "serial/terminal_port.h"

#include <algorithm>
#include <chrono>
#include <climits>

namespace {

constexpr int Block = Boot_Frame::BlockSize;
constexpr uint32_t IdentificationAddress = Boot_Frame::IdentificationAddress;
constexpr int ReadRetryPauseMs = 10;
constexpr int EraseSettleMs = 30;
// A step that failed without reaching the device (port not open, port error) waits this long
// before it is tried again, so that a dead port does not keep a processor busy.
constexpr int ImmediateFailurePauseMs = 100;

}  // namespace

Transfer_Worker::Transfer_Worker(std::string portName, LinkTrace* trace)
    : PortName(std::move(portName))
    , Trace(trace)
{
}

Transfer_Worker::~Transfer_Worker()
{
    {
        std::lock_guard lock(Mutex);
        Stopping = true;
        ++Generation;
        CancelWake.Raise();
    }
    Wake.notify_all();
    if (Worker.joinable())
        Worker.join();
}

void Transfer_Worker::Start()
{
    if (!Worker.joinable())
        Worker = std::thread([this] { Run(); });
}

void Transfer_Worker::OpenPort()
{
    Port = std::make_unique<Terminal_Port>();
    LinkPortView = std::make_unique<Terminal_Link_Port>(*Port, CancelWake.Fd());
    Link = std::make_unique<BootLink>(*LinkPortView);
    Link->SetCancel([this] { return !StepStillWanted(); });
    Link->SetTrace(Trace);
    // The path as the trace shows bytes: a line end or a byte that is not UTF-8 in it splits no line.
    const std::string shownPort = LinkTrace::Shown(PortName.data(), static_cast<int>(PortName.size()), PATH_MAX);
    try {
        Port->SetDeviceName(PortName);
        Port->SetLineSettings(Boot_Loader_Line);
        Port->Open();
        Port->SetDtr(true);
        PortOpened = 1;
        if (Trace)
            Trace->Line("port " + shownPort + " open at 115200 bit/s, 8N1, DTR raised");
    } catch (const Port_Error& error) {
        // The caller learns of it from PortOpened staying 0 ("Device Not Found").
        PortInUse = error.PortInUse();
        if (Trace)
            Trace->Line("port " + shownPort + " cannot be opened: " + error.what());
        Port->Close();
    }
}

void Transfer_Worker::Run()
{
    OpenPort();
    // The device may still be answering someone else's requests: the link finds its step before
    // the first request, so that the identifier read is answered at once.
    if (PortOpened)
        Link->Resync();
    std::unique_lock lock(Mutex);
    while (!Stopping) {
        const Transfer_State state = State.load(std::memory_order_acquire);
        if (state == Transfer_State::Idle) {
            Wake.wait(lock, [this] {
                return Stopping || State.load(std::memory_order_acquire) != Transfer_State::Idle;
            });
            continue;
        }
        Serve(state, lock);
    }
    lock.unlock();
    Port->Close();
}

bool Transfer_Worker::StepStillWanted() const
{
    return !Stopping && Generation.load() == StepGeneration;
}

void Transfer_Worker::Serve(Transfer_State state, std::unique_lock<std::mutex>& lock)
{
    // Cleared before the generation is read: an abort after this point wakes the step's waits.
    CancelWake.Clear();
    StepGeneration = Generation.load();
    if (state == Transfer_State::ReturningToIdle) {
        EndRequest();
        return;
    }
    if (PortLost) {
        // Nothing can reach a device that has gone; every request ends at once.
        ErrorFlag = true;
        EndRequest();
        return;
    }
    switch (state) {
    case Transfer_State::Reading: ReadStep(lock); break;
    case Transfer_State::Writing: WriteStep(lock); break;
    case Transfer_State::Erasing: EraseStep(lock); break;
    case Transfer_State::Identifying: IdentifyStep(lock); break;
    case Transfer_State::TestRequest: TestRequestStep(lock); break;
    default: EndRequest(); break;
    }
}

bool Transfer_Worker::Transferred() const
{
    return int64_t{Address.load()} - StartAddress.load() > LastOffset;
}

void Transfer_Worker::ReadStep(std::unique_lock<std::mutex>& lock)
{
    if (Transferred()) {
        EndRequest();
        return;
    }
    const int selector = Selector;
    const uint32_t address = Address;
    lock.unlock();
    Link->SendRequest(selector, address, Boot_Frame::CommandRead, Block);
    const bool received = Link->ReceiveBlock();
    if (!ResultStands(lock))
        return;
    if (!received) {
        ErrorFlag = true;
        Trace_Retry("asked for again", address);
        Pause(lock, Link->Trouble() == PortTrouble::None ? ReadRetryPauseMs : ImmediateFailurePauseMs);
        return;
    }
    if (!File || !File->Append(Link->Block, Link->BlockLength)) {
        // A file that takes no more data will not take it on the next try either.
        ErrorFlag = true;
        EndRequest();
        return;
    }
    ++BlockCount;
    Address = address + Block;
    if (Transferred())
        EndRequest();
}

void Transfer_Worker::WriteStep(std::unique_lock<std::mutex>& lock)
{
    if (Transferred()) {
        EndRequest();
        return;
    }
    if (!Resend) {
        std::fill(std::begin(Link->Block), std::end(Link->Block), uint8_t{0});
        if (!File || File->ReadUpTo(Link->Block, Block) < 0) {
            ErrorFlag = true;
            EndRequest();
            return;
        }
    }
    Resend = false;
    const int selector = Selector;
    const uint32_t address = Address;
    lock.unlock();
    Link->SendBlock(selector, address, Boot_Frame::CommandWrite, Link->Block, Block);
    const bool acknowledged = Link->WaitAck();
    if (!ResultStands(lock))
        return;
    if (acknowledged) {
        ++BlockCount;
        Address = address + Block;
    } else {
        ErrorFlag = true;
        Resend = true;
        Trace_Retry("sent again", address);
        if (Link->Trouble() != PortTrouble::None)
            Pause(lock, ImmediateFailurePauseMs);
    }
    if (Transferred())
        EndRequest();
}

void Transfer_Worker::EraseStep(std::unique_lock<std::mutex>& lock)
{
    lock.unlock();
    Link->SendRequest(Boot_Frame::SelectorExternal, 0, Boot_Frame::CommandErase, 0);
    const bool acknowledged = Link->WaitAck();
    if (!ResultStands(lock))
        return;
    if (!acknowledged)
        ErrorFlag = true;
    Pause(lock, EraseSettleMs);
    if (StepStillWanted())
        EndRequest();
}

void Transfer_Worker::IdentifyStep(std::unique_lock<std::mutex>& lock)
{
    if (!IdentifyStarted) {
        IdentifyStarted = true;
        IdentifyTries = Identify_Tries(LinkPortView->NowUs());
    }
    lock.unlock();
    Link->SendRequest(Boot_Frame::SelectorProgram, IdentificationAddress, Boot_Frame::CommandRead, Block);
    const bool received = Link->ReceiveBlock();
    if (!ResultStands(lock))
        return;
    if (received) {
        const uint8_t* b = Link->Block;
        DeviceId = static_cast<int32_t>(uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3]);
        IdAnswer = IdentityAnswer::Valid;
        if (Trace)
            Trace->Linef("identifier %d from a valid reply", DeviceId.load());
        EndRequest();
        return;
    }
    ErrorFlag = true;
    if (Link->Answered())
        IdAnswer = IdentityAnswer::Unusable;
    // A reply that failed, or none from a device that may only be late or quiet for a moment, is
    // asked for again while the read's time lasts.
    if (Link->Trouble() == PortTrouble::None && Link->Sent()
        && IdentifyTries.Another(LinkPortView->NowUs(), Link->ReplyAllowanceUs())) {
        Trace_Retry("asked for again", IdentificationAddress);
        Pause(lock, ReadRetryPauseMs);
        return;
    }
    // The identifier stays unknown (-1): a device that sent nothing may only be slow, and taking it
    // for identifier 0 would choose a firmware for a board it may not be.
    if (Trace)
        Trace->Linef("identifier %d: %s", DeviceId.load(),
                     IdAnswer == IdentityAnswer::Unusable ? "no reply passed its checksum" : Link->Failure());
    EndRequest();
}

void Transfer_Worker::TestRequestStep(std::unique_lock<std::mutex>& lock)
{
    lock.unlock();
    Link->SendRequest(Boot_Frame::SelectorExternal, 0, Boot_Frame::CommandRead, Boot_Frame::MarkerLength);
    Link->ReceiveBlock();  // a marker never reaches the block size: the result is not used
    if (!ResultStands(lock))
        return;
    EndRequest();
}

bool Transfer_Worker::ResultStands(std::unique_lock<std::mutex>& lock)
{
    lock.lock();
    if (!StepStillWanted())
        return false;
    if (Link->Trouble() == PortTrouble::DeviceGone) {
        PortGone();
        return false;
    }
    return true;
}

void Transfer_Worker::PortGone()
{
    if (Trace)
        Trace->Line("port lost: the device has gone, every request ends at once");
    Port->Close();
    PortOpened = 0;
    PortLost = true;
    ErrorFlag = true;
    EndRequest();
}

void Transfer_Worker::EndRequest()
{
    if (Trace)
        Trace->Linef("%s ends: %d blocks, %s", Request_Name(State.load()), BlockCount.load(),
                     ErrorFlag ? "some step failed" : "no step failed");
    File.reset();
    Resend = false;
    State.store(Transfer_State::Idle, std::memory_order_release);  // last: the file is closed before
}

void Transfer_Worker::Pause(std::unique_lock<std::mutex>& lock, int milliseconds)
{
    Wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !StepStillWanted(); });
}

void Transfer_Worker::Trace_Retry(const char* what, uint32_t address)
{
    if (Trace)
        Trace->Linef("retry: block %06X %s: %s", address, what, Link->Failure());
}
