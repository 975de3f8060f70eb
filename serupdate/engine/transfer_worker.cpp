#include "engine/transfer_worker.h"

#include "engine/block_file.h"
#include "link/boot_link.h"
#include "link/link_trace.h"
#include "link/tcomm_link_port.h"
#include "serial/tcomm.h"

#include <algorithm>
#include <chrono>
#include <climits>

namespace {

constexpr int StateIdle = 0;
constexpr int StateErase = 4;
constexpr int StateRead = 5;
constexpr int StateWrite = 6;
constexpr int StateToIdle = 7;
constexpr int StateIdentify = 10;
constexpr int StateTestRequest = 11;

constexpr int Block = Boot_Frame::BlockSize;
constexpr uint32_t IdentificationAddress = Boot_Frame::IdentificationAddress;
constexpr int TestRequestLength = 57;
constexpr int ReadRetryPauseMs = 10;
constexpr int EraseSettleMs = 30;
// A step that failed without reaching the device (port not open, port error) waits this long
// before it is tried again, so that a dead port does not keep a processor busy.
constexpr int ImmediateFailurePauseMs = 100;

struct Area_Range {
    int Selector;
    int Number;
    uint32_t First;
    uint32_t Last;
};

constexpr Area_Range Areas[] = {
    {Boot_Frame::SelectorProgram, 0, 0x4000, 0x23FFF},     // program area: the firmware image
    {Boot_Frame::SelectorProgram, 1, 0x24000, 0x27FFF},    // project area: the configuration image
    {Boot_Frame::SelectorProgram, 2, 0x28000, 0x3BFFF},    // area 2
    {Boot_Frame::SelectorExternal, 0, 0x0000, 0xFFFF},     // PG area
    {Boot_Frame::SelectorExternal, 1, 0x10000, 0x1FFFF},   // Var area
};

const char* Request_Name(int state)
{
    switch (state) {
    case StateErase: return "erase";
    case StateRead: return "read";
    case StateWrite: return "write";
    case StateIdentify: return "identifier read";
    case StateTestRequest: return "test request";
    default: return "request";
    }
}

const Area_Range* Find_Area(int selector, int number)
{
    for (const Area_Range& area : Areas)
        if (area.Selector == selector && area.Number == number)
            return &area;
    return nullptr;
}

}  // namespace

uint32_t Program_Area_Start(int area)
{
    const Area_Range* range = Find_Area(Boot_Frame::SelectorProgram, area);
    return range ? range->First : 0;
}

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

// ---- start operations (user-interface thread) ----

int Transfer_Worker::StartRead(int area, int64_t length)
{
    return StartAreaRead(Boot_Frame::SelectorProgram, area, length);
}

int Transfer_Worker::StartExtRead(int area, int64_t length)
{
    return StartAreaRead(Boot_Frame::SelectorExternal, area, length);
}

int Transfer_Worker::StartWrite(int area, int64_t& size)
{
    return StartAreaWrite(Boot_Frame::SelectorProgram, area, BlockFile::OpenForReading(FileName), size);
}

int Transfer_Worker::StartWrite(int area, std::vector<uint8_t> bytes)
{
    int64_t size = 0;
    return StartAreaWrite(Boot_Frame::SelectorProgram, area, BlockFile::FromBytes(std::move(bytes)), size);
}

int Transfer_Worker::StartExtWrite(int area, int64_t& size)
{
    return StartAreaWrite(Boot_Frame::SelectorExternal, area, BlockFile::OpenForReading(FileName), size);
}

int Transfer_Worker::StartAreaRead(int selector, int area, int64_t length)
{
    std::lock_guard lock(Mutex);
    if (State.load(std::memory_order_acquire) != StateIdle)
        return -1;
    const Area_Range* range = Find_Area(selector, area);
    if (!range)
        return -2;
    std::unique_ptr<BlockFile> file = BlockFile::CreateForWriting(FileName);
    if (!file)
        return -2;
    int64_t lastOffset = length > 0 ? length - 1 : int64_t{range->Last} - range->First;
    Begin(StateRead, selector, range->First, lastOffset, std::move(file));
    return 1;
}

int Transfer_Worker::StartAreaWrite(int selector, int area, std::unique_ptr<BlockFile> file, int64_t& size)
{
    std::lock_guard lock(Mutex);
    if (State.load(std::memory_order_acquire) != StateIdle)
        return -1;
    const Area_Range* range = Find_Area(selector, area);
    if (!range)
        return -2;
    int64_t length = file ? file->Size() : -1;
    // A file longer than its area would run on into the next one (firmware over the configuration).
    if (length < 0 || length > int64_t{range->Last} - range->First + 1)
        return -2;
    size = length;
    Resend = false;
    Begin(StateWrite, selector, range->First, length - 1, std::move(file));
    return 1;
}

int Transfer_Worker::StartErase()
{
    return StartSingle(StateErase, Boot_Frame::SelectorExternal, 0, 0);
}

int Transfer_Worker::StartIdentify()
{
    return StartSingle(StateIdentify, Boot_Frame::SelectorProgram, IdentificationAddress,
                       IdentificationAddress + Block - 1);
}

int Transfer_Worker::StartSingle(int requestState, int selector, uint32_t address, uint32_t lastAddress)
{
    std::lock_guard lock(Mutex);
    if (State.load(std::memory_order_acquire) != StateIdle)
        return -1;
    if (requestState == StateIdentify) {
        DeviceId = -1;
        IdAnswer = IdentityAnswer::None;
        IdentifyStarted = false;
    }
    Begin(requestState, selector, address, int64_t{lastAddress} - address, nullptr);
    return 1;
}

int Transfer_Worker::StartTestRequest()
{
    std::lock_guard lock(Mutex);
    if (State.load(std::memory_order_acquire) != StateIdle)
        return -1;
    if (Trace)
        Trace->Line("request test request: 57 bytes of external memory at 000000");
    State.store(StateTestRequest, std::memory_order_release);
    Wake.notify_all();
    return 1;
}

void Transfer_Worker::Begin(int requestState, int selector, uint32_t first, int64_t lastOffset, std::unique_ptr<BlockFile> file)
{
    ErrorFlag = false;
    BlockCount = 0;
    Selector = selector;
    StartAddress = first;
    LastAddress = static_cast<uint32_t>(first + lastOffset);
    Address = first;
    LastOffset = lastOffset;
    File = std::move(file);
    if (Trace)
        Trace->Linef("request %s: memory %02d, %06X to %06X%s%s", Request_Name(requestState), selector, first,
                     LastAddress.load(), File ? ", file " : "", File ? FileName.c_str() : "");
    State.store(requestState, std::memory_order_release);  // last: the worker sees all of the above
    Wake.notify_all();
}

void Transfer_Worker::RequestIdle()
{
    std::lock_guard lock(Mutex);
    if (Trace)
        Trace->Line("return to idle asked for");
    State.store(StateToIdle, std::memory_order_release);
    Wake.notify_all();
}

void Transfer_Worker::Abort()
{
    std::lock_guard lock(Mutex);
    if (Trace && State.load(std::memory_order_acquire) != StateIdle)
        Trace->Linef("abort: the %s ends after %d blocks", Request_Name(State.load()), BlockCount.load());
    ++Generation;
    CancelWake.Raise();
    File.reset();
    Resend = false;
    State.store(StateIdle, std::memory_order_release);
    Wake.notify_all();
}

int Transfer_Worker::Progress() const
{
    int64_t start = StartAddress.load();
    int64_t done = int64_t{Address.load()} - start;
    int64_t whole = int64_t{LastAddress.load()} - start;
    if (done <= 0 || whole <= 0)
        return 0;
    return static_cast<int>(std::min<int64_t>(done * 100 / whole, 100));
}

// ---- worker thread ----

void Transfer_Worker::OpenPort()
{
    Port = std::make_unique<TComm>();
    LinkPortView = std::make_unique<TCommLinkPort>(*Port, CancelWake.Fd());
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
    } catch (const ECommError& error) {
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
        int state = State.load(std::memory_order_acquire);
        if (state == StateIdle) {
            Wake.wait(lock, [this] { return Stopping || State.load(std::memory_order_acquire) != StateIdle; });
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

void Transfer_Worker::Serve(int state, std::unique_lock<std::mutex>& lock)
{
    // Cleared before the generation is read: an abort after this point wakes the step's waits.
    CancelWake.Clear();
    StepGeneration = Generation.load();
    if (state == StateToIdle) {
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
    case StateRead: ReadStep(lock); break;
    case StateWrite: WriteStep(lock); break;
    case StateErase: EraseStep(lock); break;
    case StateIdentify: IdentifyStep(lock); break;
    case StateTestRequest: TestRequestStep(lock); break;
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
    Link->SendRequest(Boot_Frame::SelectorExternal, 0, Boot_Frame::CommandRead, TestRequestLength);
    Link->ReceiveBlock();  // a 57-byte reply never reaches the block size: the result is not used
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
    State.store(StateIdle, std::memory_order_release);  // last: the file is closed before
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
