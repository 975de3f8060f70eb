/*
 * Simulates a serial port and the device behind it on one simulated clock, working out every
 * arrival time in advance. Write times each byte onto the wire and hands finished requests to
 * Serve, which lets the loader handle them unless a reset or quiet fault takes the frame. Answer
 * then applies the remaining faults and queues the reply's bytes with their arrival times. Read,
 * Purge and InQueueCount see just the queued bytes whose time has come, so a caller must move the
 * clock with WaitInput or Sleep before an answer shows up.
 */
#include "sim_link_port.h"

#include "link/link_trace.h"
#include "serial/port_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

constexpr char Digits[] = "0123456789ABCDEF";

// A negative position counts back from the end: -1 in a 10-byte answer gives 9. The result can
// still lie outside the answer, so callers check or clamp it.
int Offset(int position, size_t size)
{
    return position < 0 ? static_cast<int>(size) + position : position;
}

// A hex digit becomes another hex digit, so that the answer keeps its shape; anything else '#'.
char Spoilt(char c)
{
    // Flipping the lowest bit swaps neighbours (4 and 5, A and B), so the digit always changes and
    // the index stays within 0 to 15.
    if (c >= '0' && c <= '9')
        return Digits[(c - '0') ^ 1];
    if (c >= 'A' && c <= 'F')
        return Digits[(c - 'A' + 10) ^ 1];
    return c == '#' ? '$' : '#';
}

const char* Kind_Name(Link_Fault::Kind kind)
{
    switch (kind) {
    case Link_Fault::LoseRequest: return "lose-request";
    case Link_Fault::LoseAnswer: return "lose-answer";
    case Link_Fault::Cut: return "cut";
    case Link_Fault::Split: return "split";
    case Link_Fault::Corrupt: return "corrupt";
    case Link_Fault::Stray: return "stray";
    case Link_Fault::Late: return "late";
    case Link_Fault::CorruptWrite: return "corrupt-write";
    case Link_Fault::StopListening: return "stop-listening";
    case Link_Fault::Vanish: return "vanish";
    case Link_Fault::Twice: return "twice";
    case Link_Fault::Reset: return "reset";
    case Link_Fault::Quiet: return "quiet";
    }
    return "?";
}

}  // namespace

std::string Link_Fault::Describe() const
{
    char text[96];
    int n = std::snprintf(text, sizeof text, "%s@%d", Kind_Name(What), Frame);
    if (Count > 1)
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " x%d", Count);
    if (What == Cut || What == Split || What == Corrupt)
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " pos %d", Position);
    if (What == Split || What == Late || What == Twice || What == Reset || What == Quiet)
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " %lld ms", static_cast<long long>(Delay / 1000));
    if (What == Stray)
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " +%zu bytes", Extra.size());
    return text;
}

SimLinkPort::SimLinkPort(Device_Memory& memory, std::vector<Link_Fault> faults, int64_t deviceUs,
                         const Device_Behaviour& behaviour)
    : Loader(memory)
    , Faults(std::move(faults))
    , DataUs(behaviour.DataUs.value_or(deviceUs))
    , AckUs(behaviour.AckUs.value_or(deviceUs))
    , Banner(behaviour.Banner)
    , FlashDeafUs(behaviour.FlashDeafUs)
{
    Loader.SetStrict(behaviour.Strict);
    Loader.SetAckEnd(behaviour.AckEnd);
    Loader.SetSlowPages(behaviour.SlowPageUs, behaviour.PageBytes);
    Intake.SetBusyMode(behaviour.Busy);
}

// The first matching fault in schedule order wins. The range is half open: Frame 3 with Count 2
// covers frames 3 and 4.
const Link_Fault* SimLinkPort::FaultFor(Link_Fault::Kind kind, int frame) const
{
    for (const Link_Fault& fault : Faults)
        if (fault.What == kind && fault.Frame <= frame && frame < fault.Frame + fault.Count)
            return &fault;
    return nullptr;
}

void SimLinkPort::CheckPresent()
{
    if (Gone)
        throw Port_Error(Comm_Text::ReadError, EIO);
}

// Drops what has arrived by now; bytes still on the wire stay queued and turn up later.
void SimLinkPort::Purge()
{
    CheckPresent();
    while (Next < Incoming.size() && Incoming[Next].At <= Now)
        ++Next;
}

int SimLinkPort::Write(const char* data, int count)
{
    // Frames count from 0, and a lost frame uses up its number too.
    const int frame = Frames++;
    // These two faults set lasting flags and ignore Count. They are applied before the presence
    // check, so the very frame on which the device vanishes already throws.
    for (const Link_Fault& fault : Faults) {
        if (fault.Frame <= frame && fault.What == Link_Fault::Vanish)
            Gone = true;
        if (fault.Frame <= frame && fault.What == Link_Fault::StopListening)
            Deaf = true;
    }
    CheckPresent();
    // The frame follows any bytes still on their way to the device.
    const int64_t from = std::max(Now, InputFreeAt);
    // Sending leaves the clock alone and just reserves wire time: 10 bytes take 870 us. A lost
    // frame occupies the wire as well.
    InputFreeAt = from + count * CharUs();
    if (Deaf || FaultFor(Link_Fault::LoseRequest, frame)) {
        if (Trace)
            Trace->Linef("device: frame %d at %.1f ms lost", frame, Now / 1000.0);
        return count;
    }
    // Requests that complete within one call share its frame number, and therefore its faults.
    for (int i = 0; i < count; ++i)
        if (std::optional<Request_Intake::Request> request = Intake.Take(data[i], from + (i + 1) * CharUs()))
            Serve(frame, *request);
    return count;
}

void SimLinkPort::Serve(int frame, const Request_Intake::Request& request)
{
    if (const Link_Fault* reset = FaultFor(Link_Fault::Reset, frame))
        return Reset(request.Complete, reset->Delay);
    if (const Link_Fault* quiet = FaultFor(Link_Fault::Quiet, frame)) {
        // Counting from the later of the two times lets answers still owed finish before the quiet
        // period begins.
        Intake.DeafUntil(std::max(request.Complete, DeviceFreeAt) + quiet->Delay);
        if (Trace)
            Trace->Linef("device: frame %d at %.1f ms, quiet until %.1f ms", frame, Now / 1000.0,
                         (std::max(request.Complete, DeviceFreeAt) + quiet->Delay) / 1000.0);
        return;
    }
    // The loader acts here, before any answer fault applies, so a write takes effect even when its
    // acknowledgement is then lost or cut.
    const Boot_Loader::Answer answer = Loader.Handle(request.Text, FaultFor(Link_Fault::CorruptWrite, frame) != nullptr);
    if (answer.Silent) {
        if (Trace)
            Trace->Linef("device: frame %d at %.1f ms ignored", frame, Now / 1000.0);
        return;
    }
    Answer(frame, request.Complete, answer);
}

void SimLinkPort::Answer(int frame, int64_t receivedAt, const Boot_Loader::Answer& reply)
{
    std::string answer = reply.Bytes;
    // With a request complete at 1000 us, 2000 us of device time and a previous answer ending at
    // 5000 us, the start is 5000. A late fault is added on top of that.
    int64_t start = std::max(receivedAt + (reply.IsData ? DataUs : AckUs) + reply.ExtraUs, DeviceFreeAt);
    if (const Link_Fault* late = FaultFor(Link_Fault::Late, frame))
        start += late->Delay;
    if (const Link_Fault* corrupt = FaultFor(Link_Fault::Corrupt, frame)) {
        const int at = Offset(corrupt->Position, answer.size());
        if (at >= 0 && at < static_cast<int>(answer.size()))
            answer[static_cast<size_t>(at)] = Spoilt(answer[static_cast<size_t>(at)]);
    }
    // Appended after the corruption but before the cut and split, whose negative positions
    // therefore count from the end of the stray bytes.
    if (const Link_Fault* stray = FaultFor(Link_Fault::Stray, frame))
        answer += stray->Extra;
    size_t arriving = answer.size();
    if (const Link_Fault* cut = FaultFor(Link_Fault::Cut, frame))
        arriving = static_cast<size_t>(std::clamp(Offset(cut->Position, answer.size()), 0, static_cast<int>(answer.size())));
    if (FaultFor(Link_Fault::LoseAnswer, frame))
        arriving = 0;
    size_t splitAt = answer.size();
    int64_t gap = 0;
    if (const Link_Fault* split = FaultFor(Link_Fault::Split, frame)) {
        // A position clamped to the full length never matches an index in the loop below, so no
        // gap is inserted.
        splitAt = static_cast<size_t>(std::clamp(Offset(split->Position, answer.size()), 0, static_cast<int>(answer.size())));
        gap = split->Delay;
    }
    ForgetRead();
    int64_t at = start;
    for (size_t i = 0; i < answer.size(); ++i) {
        if (i == splitAt)
            at += gap;
        at += CharUs();
        // Missing bytes still advance the time, so a lost answer keeps the device busy as long as
        // a delivered one.
        if (i < arriving)
            Incoming.push_back({at, answer[i]});
    }
    DeviceFreeAt = at;
    if (Trace)
        Trace->Linef("device: frame %d at %.1f ms, answer %zu of %zu bytes from %.1f to %.1f ms", frame, Now / 1000.0,
                     arriving, answer.size(), start / 1000.0, at / 1000.0);
    if (const Link_Fault* twice = FaultFor(Link_Fault::Twice, frame)) {
        Schedule(answer, at + twice->Delay);
        if (Trace)
            Trace->Linef("device: frame %d answered again from %.1f ms", frame, (at + twice->Delay) / 1000.0);
    }
    // Must follow the repeated answer, which moves DeviceFreeAt to the end of the second copy.
    Intake.BusyUntil(DeviceFreeAt);
    if (reply.Written && FlashDeafUs > 0)
        Intake.LoseBytesUntil(DeviceFreeAt + FlashDeafUs);
}

void SimLinkPort::Reset(int64_t at, int64_t waitUs)
{
    // The queue is in time order, so everything from the first byte later than the reset can go;
    // bytes that arrived by then remain readable.
    const auto dropped = std::find_if(Incoming.begin() + static_cast<long>(Next), Incoming.end(),
                                      [at](const Arrival& arrival) { return arrival.At > at; });
    Incoming.erase(dropped, Incoming.end());
    Loader.Restart();
    Schedule(Banner, at + waitUs);
    // Schedule has just set DeviceFreeAt to the banner's end, replacing the end of the dropped
    // answers, so the order matters.
    Intake.DeafUntil(DeviceFreeAt);
    if (Trace)
        Trace->Linef("device: reset at %.1f ms, banner from %.1f to %.1f ms", at / 1000.0, (at + waitUs) / 1000.0,
                     DeviceFreeAt / 1000.0);
}

// Unread bytes block the clearing, so a new answer queues behind them and Next stays valid.
void SimLinkPort::ForgetRead()
{
    if (Next == Incoming.size()) {
        Incoming.clear();
        Next = 0;
    }
}

void SimLinkPort::Schedule(const std::string& bytes, int64_t from)
{
    ForgetRead();
    int64_t at = from;
    for (char byte : bytes)
        Incoming.push_back({at += CharUs(), byte});
    DeviceFreeAt = at;
}

// Never waits: returns 0 when nothing has arrived yet.
int SimLinkPort::Read(char* buffer, int count)
{
    CheckPresent();
    int n = 0;
    while (n < count && Next < Incoming.size() && Incoming[Next].At <= Now)
        buffer[n++] = Incoming[Next++].Byte;
    return n;
}

int SimLinkPort::InQueueCount()
{
    CheckPresent();
    int n = 0;
    for (size_t i = Next; i < Incoming.size() && Incoming[i].At <= Now; ++i)
        ++n;
    return n;
}

bool SimLinkPort::WaitInput(int64_t timeoutUs)
{
    CheckPresent();
    const int64_t until = Now + std::max<int64_t>(timeoutUs, 0);
    // From 1000 us with a 500 us timeout, a byte due at 1300 moves the clock to 1300; one due at
    // 1600 leaves it at 1500 and returns false. A byte due exactly at the limit counts.
    if (Next < Incoming.size() && Incoming[Next].At <= until) {
        // The byte may have arrived earlier, and the clock must not run backwards.
        Now = std::max(Now, Incoming[Next].At);
        return true;
    }
    Now = until;
    return false;
}

void SimLinkPort::Sleep(int64_t microseconds)
{
    Now += std::max<int64_t>(microseconds, 0);
}
