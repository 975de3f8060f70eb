// The transfer worker's side that the caller uses: starting a request, returning to idle,
// aborting, and the progress; the worker thread is in transfer_worker_steps.cpp.

#include "engine/transfer_worker.h"

#include "engine/block_file.h"
#include "link/frames.h"
#include "link/link_trace.h"

#include <algorithm>

namespace {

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

Start_Result Transfer_Worker::StartRead(int area, int64_t length)
{
    return StartAreaRead(Boot_Frame::SelectorProgram, area, length);
}

Start_Result Transfer_Worker::StartExtRead(int area, int64_t length)
{
    return StartAreaRead(Boot_Frame::SelectorExternal, area, length);
}

Start_Result Transfer_Worker::StartWrite(int area, int64_t& size)
{
    return StartAreaWrite(Boot_Frame::SelectorProgram, area, BlockFile::OpenForReading(FileName), size);
}

Start_Result Transfer_Worker::StartWrite(int area, std::vector<uint8_t> bytes)
{
    int64_t size = 0;
    return StartAreaWrite(Boot_Frame::SelectorProgram, area, BlockFile::FromBytes(std::move(bytes)), size);
}

Start_Result Transfer_Worker::StartExtWrite(int area, int64_t& size)
{
    return StartAreaWrite(Boot_Frame::SelectorExternal, area, BlockFile::OpenForReading(FileName), size);
}

Start_Result Transfer_Worker::StartAreaRead(int selector, int area, int64_t length)
{
    std::lock_guard lock(Mutex);
    if (State.load(std::memory_order_acquire) != Transfer_State::Idle)
        return Start_Result::Busy;
    const Area_Range* range = Find_Area(selector, area);
    if (!range)
        return Start_Result::Refused;
    std::unique_ptr<BlockFile> file = BlockFile::CreateForWriting(FileName);
    if (!file)
        return Start_Result::Refused;
    int64_t lastOffset = length > 0 ? length - 1 : int64_t{range->Last} - range->First;
    Begin(Transfer_State::Reading, selector, range->First, lastOffset, std::move(file));
    return Start_Result::Started;
}

Start_Result Transfer_Worker::StartAreaWrite(int selector, int area, std::unique_ptr<BlockFile> file,
                                             int64_t& size)
{
    std::lock_guard lock(Mutex);
    if (State.load(std::memory_order_acquire) != Transfer_State::Idle)
        return Start_Result::Busy;
    const Area_Range* range = Find_Area(selector, area);
    if (!range)
        return Start_Result::Refused;
    int64_t length = file ? file->Size() : -1;
    // A file longer than its area would run on into the next one (firmware over the configuration).
    if (length < 0 || length > int64_t{range->Last} - range->First + 1)
        return Start_Result::Refused;
    size = length;
    Resend = false;
    Begin(Transfer_State::Writing, selector, range->First, length - 1, std::move(file));
    return Start_Result::Started;
}

Start_Result Transfer_Worker::StartErase()
{
    return StartSingle(Transfer_State::Erasing, Boot_Frame::SelectorExternal, 0, 0);
}

Start_Result Transfer_Worker::StartIdentify()
{
    constexpr uint32_t address = Boot_Frame::IdentificationAddress;
    return StartSingle(Transfer_State::Identifying, Boot_Frame::SelectorProgram, address,
                       address + Boot_Frame::BlockSize - 1);
}

Start_Result Transfer_Worker::StartSingle(Transfer_State request, int selector, uint32_t address,
                                          uint32_t lastAddress)
{
    std::lock_guard lock(Mutex);
    if (State.load(std::memory_order_acquire) != Transfer_State::Idle)
        return Start_Result::Busy;
    if (request == Transfer_State::Identifying) {
        DeviceId = -1;
        IdAnswer = IdentityAnswer::None;
        IdentifyStarted = false;
    }
    Begin(request, selector, address, int64_t{lastAddress} - address, nullptr);
    return Start_Result::Started;
}

Start_Result Transfer_Worker::StartTestRequest()
{
    std::lock_guard lock(Mutex);
    if (State.load(std::memory_order_acquire) != Transfer_State::Idle)
        return Start_Result::Busy;
    if (Trace)
        Trace->Linef("request test request: %d bytes of external memory at 000000", Boot_Frame::MarkerLength);
    State.store(Transfer_State::TestRequest, std::memory_order_release);
    Wake.notify_all();
    return Start_Result::Started;
}

void Transfer_Worker::Begin(Transfer_State request, int selector, uint32_t first, int64_t lastOffset,
                            std::unique_ptr<BlockFile> file)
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
        Trace->Linef("request %s: memory %02d, %06X to %06X%s%s", Request_Name(request), selector, first,
                     LastAddress.load(), File ? ", file " : "", File ? FileName.c_str() : "");
    State.store(request, std::memory_order_release);  // last: the worker sees all of the above
    Wake.notify_all();
}

void Transfer_Worker::RequestIdle()
{
    std::lock_guard lock(Mutex);
    if (Trace)
        Trace->Line("return to idle asked for");
    State.store(Transfer_State::ReturningToIdle, std::memory_order_release);
    Wake.notify_all();
}

void Transfer_Worker::Abort()
{
    std::lock_guard lock(Mutex);
    if (Trace && State.load(std::memory_order_acquire) != Transfer_State::Idle)
        Trace->Linef("abort: the %s ends after %d blocks", Request_Name(State.load()), BlockCount.load());
    ++Generation;
    CancelWake.Raise();
    File.reset();
    Resend = false;
    State.store(Transfer_State::Idle, std::memory_order_release);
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
