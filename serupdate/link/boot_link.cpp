#include "link/boot_link.h"

#include "link/link_trace.h"
#include "link/wake_event.h"
#include "serial/tcomm.h"

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int AckQuietMs = 10;       // a reply is complete once no byte has come for this long
constexpr int AckTimeoutMs = 11000;  // longest wait for an acknowledgement
constexpr int AckKeep = 256;         // bytes of an acknowledgement that are kept
constexpr int ReplyMinimum = 258;    // 128 bytes as 256 hex digits plus the checksum
constexpr int ReplyCapacity = 320;
constexpr int ReplyTimeoutMs = 500;  // longest wait for a data reply
constexpr int DeviceTimeMs = 50;     // the device's own time before an answer, generously
constexpr int SettleMarginMs = 50;   // for an adapter or a machine that hands bytes on late
constexpr int DrainLimitMs = 1000;   // a line that never goes quiet is not waited for longer
// The longest the link lets the device take for any answer (the acknowledgement wait): an answer
// owed for longer is taken as lost.
constexpr int OwedQuietMs = AckTimeoutMs;

int64_t Ms_Left(Clock::time_point deadline)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

int As_Timeout(int64_t leftMs)
{
    return static_cast<int>(std::max<int64_t>(leftMs, 0));
}

}  // namespace

void BootLink::Record(const ECommError& error)
{
    LastTrouble = error.DeviceGone() ? PortTrouble::DeviceGone : PortTrouble::Error;
    LastFailure = error.DeviceGone() ? "the device has gone" : "port error";
    if (Trace)
        Trace->Line(std::string("port error: ") + error.what());
}

bool BootLink::Fail(const char* why)
{
    LastFailure = why;
    // A request that got no byte at all may still be answered, late, while a later one waits.
    if (!ReplyBegun)
        Owed[Expected] = true;
    return Settle(false);
}

void BootLink::Send(const std::string& frame)
{
    LastTrouble = PortTrouble::None;
    if (!Port.IsOpen()) {
        LastTrouble = PortTrouble::NotOpen;
        return;
    }
    try {
        if (Unsettled)
            Drain();
        const int waiting = Trace ? Port.InQueueCount() : 0;
        Port.Purge();
        if (waiting > 0)
            Trace->Linef("purge: %d bytes thrown away", waiting);
        // A frame that does not go out in time simply gets no answer.
        const int written = Port.Write(frame.data(), static_cast<int>(frame.size()));
        if (Trace)
            Trace->Line("send " + LinkTrace::Shown(frame.data(), static_cast<int>(frame.size())) + " ("
                        + std::to_string(frame.size()) + " bytes" + (written < 0 ? ", not sent in time)" : ")"));
    } catch (const ECommError& error) {
        Record(error);
    }
}

void BootLink::SendRequest(int selector, uint32_t address, int command, int count)
{
    Send(Boot_Frame::Request(selector, address, command, count));
}

void BootLink::SendBlock(int selector, uint32_t address, int command, const uint8_t* data, int length)
{
    Send(Boot_Frame::Block(selector, address, command, data, length));
}

bool BootLink::ReadyToReceive()
{
    if (LastTrouble == PortTrouble::None && !Port.IsOpen())
        LastTrouble = PortTrouble::NotOpen;
    switch (LastTrouble) {
    case PortTrouble::None: LastFailure = ""; break;
    case PortTrouble::NotOpen: LastFailure = "port not open"; break;
    case PortTrouble::Error: LastFailure = "port error"; break;
    case PortTrouble::DeviceGone: LastFailure = "the device has gone"; break;
    }
    return LastTrouble == PortTrouble::None;
}

bool BootLink::WaitAck()
{
    Expected = Acknowledgement;
    ReplyBegun = false;
    if (!ReadyToReceive())
        return false;
    char reply[AckKeep];
    int kept = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(AckTimeoutMs);
    try {
        for (;;) {
            if (Cancelled())
                return Fail("cancelled");
            int64_t left = Ms_Left(deadline);
            if (left <= 0) {
                if (Trace)
                    Trace->Linef(ReplyBegun ? "time-out: the acknowledgement did not end within %d ms"
                                            : "time-out: no acknowledgement within %d ms",
                                 AckTimeoutMs);
                return Fail(ReplyBegun ? "acknowledgement without end" : "no acknowledgement");
            }
            // Bytes beyond the kept ones are dropped, as the next request's purge would drop them.
            char chunk[AckKeep];
            const int n = Port.Read(chunk, AckKeep);
            if (n > 0) {
                ReplyBegun = true;
                const int take = std::min(n, AckKeep - kept);
                std::copy_n(chunk, take, reply + kept);
                kept += take;
            }
            // Woken by a cancel request, the quiet pause has not really passed.
            if (!Port.WaitInput(ReplyBegun ? AckQuietMs : As_Timeout(left), WakeFd) && ReplyBegun && !Cancelled())
                break;
        }
        const bool ok = Boot_Frame::Ack_Is_Ok(reply, kept);
        if (Trace)
            Trace->Line("ack " + LinkTrace::Shown(reply, kept) + " (" + std::to_string(kept) + " bytes, "
                        + (ok ? "O.K.)" : "no O.K.)"));
        // Two answers that came within one quiet pause: the first belongs to an earlier request.
        if ((Unsettled || Owed[Expected]) && Boot_Frame::Holds_Further_Answer(reply, kept)) {
            if (Trace)
                Trace->Line("not taken: two answers in one, the first one owed to an earlier request");
            return Fail("two answers in one");
        }
        return ok ? Settle(true) : Fail("acknowledgement without O.K.");
    } catch (const ECommError& error) {
        Record(error);
        return Settle(false);
    }
}

bool BootLink::ReceiveBlock()
{
    std::fill(std::begin(Block), std::end(Block), uint8_t{0});
    BlockLength = 0;
    Expected = DataReply;
    ReplyBegun = false;
    if (!ReadyToReceive())
        return false;
    char reply[ReplyCapacity];
    int have = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ReplyTimeoutMs);
    try {
        while (have < ReplyMinimum) {
            int64_t left = Ms_Left(deadline);
            if (Cancelled() || left <= 0) {
                const int dropped = DiscardWaiting();
                ReplyBegun = ReplyBegun || dropped > 0;
                if (Trace && left <= 0)
                    Trace->Linef("time-out: %d of %d reply bytes within %d ms%s", have + dropped, ReplyMinimum,
                                 ReplyTimeoutMs, have + dropped > 0 ? ", reply thrown away" : "");
                return Fail(left > 0 ? "cancelled" : have + dropped > 0 ? "reply incomplete" : "no reply");
            }
            // Whatever has arrived belongs to the reply, up to the buffer's size.
            const int n = Port.Read(reply + have, ReplyCapacity - have);
            have += n;
            ReplyBegun = ReplyBegun || have > 0;
            if (have >= ReplyMinimum)
                break;
            if (n > 0)
                AwaitWireTime(ReplyMinimum - have, left);
            else
                Port.WaitInput(As_Timeout(left), WakeFd);
        }
        // A read that left room in the buffer took all that had come; only a full one may leave more.
        const int after = have == ReplyCapacity ? DiscardWaiting() : 0;
        Boot_Frame::Decoded decoded = Boot_Frame::Decode_Reply(reply, have, Block, Boot_Frame::BlockSize);
        BlockLength = decoded.Length;
        if (Trace) {
            Trace->Linef("reply %d bytes, %d data bytes, checksum %s%s", have, decoded.Length,
                         decoded.Good ? "good" : "fails: ", decoded.Good ? "" : LinkTrace::Shown(reply, have).c_str());
            if (after > 0)
                Trace->Linef("%d bytes after the reply thrown away", after);
        }
        return decoded.Good ? Settle(true) : Fail("checksum fails");
    } catch (const ECommError& error) {
        Record(error);
        return Settle(false);
    }
}

// A failed exchange leaves the link unsettled. A good reply then counts only when no further
// answer follows it: had the device still owed one, this reply might belong to an earlier request.
bool BootLink::Settle(bool good)
{
    if (!good) {
        Unsettled = true;
        return false;
    }
    if (!Unsettled && !Owed[Expected])
        return true;
    // While an answer of this kind may be owed, the one just come may be that late answer and the one
    // to this request still to follow: the line must then stay quiet for as long as any answer may take.
    const int quietMs = Owed[Expected] ? OwedQuietMs : QuietMs();
    const auto quietUntil = Clock::now() + std::chrono::milliseconds(quietMs);
    for (int64_t left; (left = Ms_Left(quietUntil)) > 0;) {
        if (Cancelled()) {
            LastFailure = "cancelled";
            return false;
        }
        if (Port.WaitInput(As_Timeout(left), WakeFd)) {
            const int dropped = DiscardWaiting();
            if (Trace)
                Trace->Linef("not taken: a further answer followed the reply (%d bytes thrown away)", dropped);
            LastFailure = "a further answer followed";
            return false;
        }
    }
    if (Trace)
        Trace->Linef("line quiet for %d ms after the reply: taken", quietMs);
    Unsettled = false;
    Owed[Expected] = false;
    return true;
}

// Before a request after a failed exchange: lets the answers that the device may still owe arrive
// and drops them, so that the purge that follows finds the line at rest.
void BootLink::Drain()
{
    const auto limit = Clock::now() + std::chrono::milliseconds(DrainLimitMs);
    auto quietUntil = Clock::now() + std::chrono::milliseconds(QuietMs());
    int dropped = 0;
    while (!Cancelled()) {
        int64_t left = std::min(Ms_Left(quietUntil), Ms_Left(limit));
        if (left <= 0)
            break;
        if (Port.WaitInput(As_Timeout(left), WakeFd)) {
            dropped += DiscardWaiting();
            quietUntil = Clock::now() + std::chrono::milliseconds(QuietMs());
        }
    }
    if (Trace)
        Trace->Linef("drain before the request: %d bytes of earlier answers thrown away%s", dropped,
                     Ms_Left(limit) <= 0 ? ", the line never went quiet" : "");
}

int BootLink::QuietMs() const
{
    return ReplyCapacity * 10 * 1000 / Bit_Rate(Port.BaudRate()) + DeviceTimeMs + SettleMarginMs;
}

// Once a reply has begun, the rest cannot come sooner than the wire carries it: waiting that long
// saves waking for every few bytes.
void BootLink::AwaitWireTime(int missingBytes, int64_t leftMs)
{
    const int64_t micros = int64_t{missingBytes} * 10 * 1000000 / Bit_Rate(Port.BaudRate());
    const int64_t capped = std::min<int64_t>(micros, leftMs * 1000);
    if (capped >= 500)
        Sleep_Unless_Woken(WakeFd, static_cast<long>(capped));
}

// Drops what is waiting now (a line end after the checksum, say), but never chases a device
// that keeps on sending.
int BootLink::DiscardWaiting()
{
    char scrap[ReplyCapacity];
    int dropped = 0;
    for (int waiting = Port.InQueueCount(); waiting > 0;) {
        int n = Port.Read(scrap, std::min<int>(waiting, sizeof scrap));
        if (n <= 0)
            break;
        waiting -= n;
        dropped += n;
    }
    return dropped;
}
