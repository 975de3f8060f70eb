#include "sim_link_port.h"

#include "link/link_trace.h"
#include "serial/comm_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

constexpr char Digits[] = "0123456789ABCDEF";

int Offset(int position, size_t size)
{
    return position < 0 ? static_cast<int>(size) + position : position;
}

// A hex digit becomes another hex digit, so that the answer keeps its shape; anything else '#'.
char Spoilt(char c)
{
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
    }
    return "?";
}

}  // namespace

std::string Link_Fault::Describe() const
{
    char text[96];
    int n = std::snprintf(text, sizeof text, "%s@%d", Kind_Name(What), Frame);
    if (What == Cut || What == Split || What == Corrupt)
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " pos %d", Position);
    if (What == Split || What == Late)
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " %lld ms", static_cast<long long>(Delay / 1000));
    if (What == Stray)
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " +%zu bytes", Extra.size());
    return text;
}

SimLinkPort::SimLinkPort(Device_Memory& memory, std::vector<Link_Fault> faults, int64_t deviceUs)
    : Loader(memory)
    , Faults(std::move(faults))
    , DeviceUs(deviceUs)
{
}

const Link_Fault* SimLinkPort::FaultFor(Link_Fault::Kind kind, int frame) const
{
    for (const Link_Fault& fault : Faults)
        if (fault.What == kind && fault.Frame == frame)
            return &fault;
    return nullptr;
}

void SimLinkPort::CheckPresent()
{
    if (Gone)
        throw ECommError(Comm_Text::ReadError, EIO);
}

void SimLinkPort::Purge()
{
    CheckPresent();
    while (Next < Incoming.size() && Incoming[Next].At <= Now)
        ++Next;
}

int SimLinkPort::Write(const char* data, int count)
{
    const int frame = Frames++;
    for (const Link_Fault& fault : Faults) {
        if (fault.Frame <= frame && fault.What == Link_Fault::Vanish)
            Gone = true;
        if (fault.Frame <= frame && fault.What == Link_Fault::StopListening)
            Deaf = true;
    }
    CheckPresent();
    if (Deaf || FaultFor(Link_Fault::LoseRequest, frame)) {
        if (Trace)
            Trace->Linef("device: frame %d at %.1f ms lost", frame, Now / 1000.0);
        return count;
    }
    std::string request(data, static_cast<size_t>(count));
    if (request.empty() || request.back() != '\r')
        return count;  // the device waits for the rest of a frame that never comes
    request.pop_back();
    const Boot_Loader::Answer answer = Loader.Handle(request, FaultFor(Link_Fault::CorruptWrite, frame) != nullptr);
    Answer(frame, Now + count * CharUs(), answer.Bytes);
    return count;
}

void SimLinkPort::Answer(int frame, int64_t receivedAt, std::string answer)
{
    int64_t start = std::max(receivedAt + DeviceUs, DeviceFreeAt);
    if (const Link_Fault* late = FaultFor(Link_Fault::Late, frame))
        start += late->Delay;
    if (const Link_Fault* corrupt = FaultFor(Link_Fault::Corrupt, frame)) {
        const int at = Offset(corrupt->Position, answer.size());
        if (at >= 0 && at < static_cast<int>(answer.size()))
            answer[static_cast<size_t>(at)] = Spoilt(answer[static_cast<size_t>(at)]);
    }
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
        splitAt = static_cast<size_t>(std::clamp(Offset(split->Position, answer.size()), 0, static_cast<int>(answer.size())));
        gap = split->Delay;
    }
    if (Next == Incoming.size()) {
        Incoming.clear();
        Next = 0;
    }
    int64_t at = start;
    for (size_t i = 0; i < answer.size(); ++i) {
        if (i == splitAt)
            at += gap;
        at += CharUs();
        if (i < arriving)
            Incoming.push_back({at, answer[i]});
    }
    DeviceFreeAt = at;
    if (Trace)
        Trace->Linef("device: frame %d at %.1f ms, answer %zu of %zu bytes from %.1f to %.1f ms", frame, Now / 1000.0,
                     arriving, answer.size(), start / 1000.0, at / 1000.0);
}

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
    if (Next < Incoming.size() && Incoming[Next].At <= until) {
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
