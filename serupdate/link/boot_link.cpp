#include "link/boot_link.h"

#include "link/link_port.h"
#include "link/link_trace.h"
#include "serial/comm_error.h"

#include <algorithm>

namespace {

constexpr int64_t AckQuietUs = 10000;  // a reply is complete once no byte has come for this long
constexpr int AckChars = 8;            // an acknowledgement on the wire, about
constexpr int AckDigits = 3;           // hex digits an acknowledgement can hold: its first three bytes
constexpr int AckKeep = 256;           // bytes of an acknowledgement that are kept
constexpr int ReplyMinimum = 258;      // 128 bytes as 256 hex digits plus the checksum
constexpr int ReplyCapacity = 320;
constexpr int ResyncAttempts = 3;
// Owed digits beyond which no request goes out: each owed reply costs a further read to confirm the
// next block, so after a long silence the owed digits are awaited instead of outnumbered.
constexpr int64_t OwedCap = 8 * ReplyMinimum;
// How long one send waits for owed digits before it gives the caller back control.
constexpr int64_t OwedWaitUs = 1000000;

// How many replies must bring the same block while `owed` digits of earlier answers may still come:
// one more than the whole replies that the owed digits could fill, and at least two.
int Replies_Needed(int64_t owed)
{
    return static_cast<int>(std::max<int64_t>(2, 1 + owed / ReplyMinimum));
}

int Hex_Digits(const char* bytes, int length)
{
    return static_cast<int>(std::count_if(bytes, bytes + length, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    }));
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
    return false;
}

int64_t BootLink::WireUs(int chars) const
{
    return int64_t{chars} * Port.CharUs();
}

// Owed digits that come between exchanges are read and counted before the purge; with nothing
// owed, the purge alone does.
int BootLink::DropWaiting(bool purge)
{
    int dropped = 0;
    if (Owing() || Trace) {
        char scrap[ReplyCapacity];
        int digits = 0;
        for (int waiting = Port.InQueueCount(); waiting > 0;) {
            const int n = Port.Read(scrap, std::min<int>(waiting, sizeof scrap));
            if (n <= 0)
                break;
            waiting -= n;
            dropped += n;
            digits += Hex_Digits(scrap, n);
        }
        OwedDigits = std::max<int64_t>(0, OwedDigits - digits);
        if (Trace && dropped > 0)
            Trace->Linef("%d bytes of earlier answers thrown away (%d digits); owed now %lld digits", dropped, digits,
                         static_cast<long long>(OwedDigits));
    }
    if (purge)
        Port.Purge();
    return dropped;
}

void BootLink::Send(const std::string& frame, int command, int answerDigits)
{
    LastTrouble = PortTrouble::None;
    SendSkipped = false;
    if (!Port.IsOpen()) {
        LastTrouble = PortTrouble::NotOpen;
        return;
    }
    // An erase cannot be read back twice like a block: the link is brought in step before it.
    if (command == Boot_Frame::CommandErase && Owing() && !Resync()) {
        SendSkipped = LastTrouble == PortTrouble::None;
        return;
    }
    try {
        if (OwedDigits > OwedCap && !WaitForOwed()) {
            SendSkipped = LastTrouble == PortTrouble::None;
            return;
        }
    } catch (const ECommError& error) {
        Record(error);
        return;
    }
    OwingAtSend = Owing();
    OwedAtSend = OwedDigits;
    LastFrame = frame;
    LastCommand = command;
    LastAnswerDigits = answerDigits;
    Transmit();
}

void BootLink::Transmit()
{
    try {
        DropWaiting(true);
        // A frame that does not go out in time simply gets no answer.
        const int written = Port.Write(LastFrame.data(), static_cast<int>(LastFrame.size()));
        SentAt = Port.NowUs();
        if (Trace)
            Trace->Line("send " + LinkTrace::Shown(LastFrame.data(), static_cast<int>(LastFrame.size())) + " ("
                        + std::to_string(LastFrame.size()) + " bytes" + (written < 0 ? ", not sent in time)" : ")"));
    } catch (const ECommError& error) {
        Record(error);
    }
}

void BootLink::SendRequest(int selector, uint32_t address, int command, int count)
{
    LastSelector = selector;
    LastAddress = address;
    Send(Boot_Frame::Request(selector, address, command, count), command,
         command == Boot_Frame::CommandRead ? 2 * count + 2 : AckDigits);
}

void BootLink::SendBlock(int selector, uint32_t address, int command, const uint8_t* data, int length)
{
    LastSelector = selector;
    LastAddress = address;
    LastData.assign(data, data + length);
    Send(Boot_Frame::Block(selector, address, command, data, length), command, AckDigits);
}

bool BootLink::ReadyToReceive()
{
    ReplyBegun = false;
    if (LastTrouble == PortTrouble::None && !Port.IsOpen())
        LastTrouble = PortTrouble::NotOpen;
    switch (LastTrouble) {
    case PortTrouble::None: LastFailure = ""; break;
    case PortTrouble::NotOpen: LastFailure = "port not open"; break;
    case PortTrouble::Error: LastFailure = "port error"; break;
    case PortTrouble::DeviceGone: LastFailure = "the device has gone"; break;
    }
    if (LastTrouble == PortTrouble::None && SendSkipped)
        return Fail("earlier requests may still be answered: nothing was sent");
    return LastTrouble == PortTrouble::None;
}

void BootLink::Account(int expectedDigits, int cameDigits, bool ackOwed)
{
    OwedDigits = std::max<int64_t>(0, OwedDigits + expectedDigits - cameDigits);
    OwedAcks += ackOwed ? 1 : 0;
}

void BootLink::Settled()
{
    if (Trace && Owing())
        Trace->Line("in step: nothing earlier can follow a reply that came twice alike");
    OwedDigits = 0;
    OwedAcks = 0;
}

bool BootLink::WaitAck()
{
    if (!ReadyToReceive())
        return false;
    const Reply ack = AwaitAck();
    if (LastTrouble != PortTrouble::None)
        return false;
    if (!OwingAtSend && ack.Good)
        return true;
    // What failed may have been stray bytes before the acknowledgement, which may still come; and
    // while something was owed, what came may be an earlier request's: the block must show the write.
    Account(AckDigits, ack.Digits, true);
    if (!OwingAtSend)
        return false;
    return LastCommand == Boot_Frame::CommandWrite && ConfirmWritten();
}

BootLink::Reply BootLink::AwaitAck()
{
    Reply result;
    // An erase may take the device long; a write is answered within its wire time and the allowance.
    const int64_t firstByteBy = SentAt + (LastCommand == Boot_Frame::CommandErase
                                              ? LongestWaitUs
                                              : WireUs(static_cast<int>(LastFrame.size()) + AckChars) + Allowance);
    const int64_t endBy = SentAt + LongestWaitUs;
    char reply[AckKeep];
    int kept = 0;
    try {
        for (;;) {
            if (Cancelled()) {
                Fail("cancelled");
                return result;
            }
            // Bytes beyond the kept ones are dropped, as the next request's purge would drop them.
            char chunk[AckKeep];
            const int n = Port.Read(chunk, AckKeep);
            if (n > 0) {
                if (!ReplyBegun)
                    LearnPace();
                ReplyBegun = true;
                result.Digits += Hex_Digits(chunk, n);
                const int take = std::min(n, AckKeep - kept);
                std::copy_n(chunk, take, reply + kept);
                kept += take;
            }
            const int64_t now = Port.NowUs();
            if (!ReplyBegun) {
                if (now >= firstByteBy) {
                    if (LastCommand != Boot_Frame::CommandErase)
                        Slower();
                    if (Trace)
                        Trace->Linef("time-out: no acknowledgement within %lld ms",
                                     static_cast<long long>((firstByteBy - SentAt) / 1000));
                    Fail("no acknowledgement");
                    return result;
                }
                Port.WaitInput(firstByteBy - now);
                continue;
            }
            if (now >= endBy) {
                if (Trace)
                    Trace->Linef("time-out: the acknowledgement did not end within %lld ms",
                                 static_cast<long long>(LongestWaitUs / 1000));
                Fail("acknowledgement without end");
                return result;
            }
            // Woken by a cancel request, the quiet pause has not really passed.
            if (!Port.WaitInput(AckQuietUs) && !Cancelled())
                break;
        }
    } catch (const ECommError& error) {
        Record(error);
        return result;
    }
    const bool ok = Boot_Frame::Ack_Is_Ok(reply, kept);
    if (Trace)
        Trace->Line("ack " + LinkTrace::Shown(reply, kept) + " (" + std::to_string(kept) + " bytes, "
                    + (ok ? "O.K.)" : "no O.K.)"));
    if (Boot_Frame::Holds_Further_Answer(reply, kept)) {
        if (Trace)
            Trace->Line("not taken: two answers in one");
        OwedAcks += 1;  // one of them belongs to an earlier request: this one's may still come
        Fail("two answers in one");
        return result;
    }
    result.Good = ok || Fail("acknowledgement without O.K.");
    return result;
}

bool BootLink::ConfirmWritten()
{
    return Agree(LastData.data(), Replies_Needed(OwedDigits), false);
}

bool BootLink::ReceiveBlock()
{
    if (!ReadyToReceive())
        return false;
    const bool owing = OwingAtSend;
    const Reply reply = AwaitReply(Boot_Frame::BlockSize, owing, Block);
    Account(LastAnswerDigits, reply.Digits, false);
    if (!reply.Good || !owing)
        return reply.Good;
    uint8_t first[Boot_Frame::BlockSize];
    std::copy(std::begin(Block), std::end(Block), first);
    return Agree(first, Replies_Needed(OwedAtSend) - 1, true);
}

// Reads the block at LastAddress `times` times more: every reply must bring `expected`. The reads
// take turns between the block alone and the block with the byte before it (129 bytes), so that a
// reply that comes one request late never has the length that the request in progress waits for.
// Owed answers can fill fewer of them than asked for, and once a genuine reply has come nothing
// owed can follow it.
bool BootLink::Agree(const uint8_t* expected, int times, bool wideFirst)
{
    constexpr int Wide = Boot_Frame::BlockSize + 1;
    const uint32_t wideStart = LastAddress > 0 ? LastAddress - 1 : LastAddress;
    const uint32_t offset = LastAddress - wideStart;
    if (Trace)
        Trace->Linef("confirm: %d more replies must bring the same block", times);
    for (int i = 0; i < times; ++i) {
        const bool wide = WideReads && (i % 2 == 0) == wideFirst;
        const int bytes = wide ? Wide : Boot_Frame::BlockSize;
        // Without reads of 129 bytes, a reply one request late would have the right length: a
        // late reply must then show itself on a line left quiet for the longest wait.
        if (!WideReads && !AwaitQuietLine())
            return Fail("cancelled");
        LastFrame = Boot_Frame::Request(LastSelector, wide ? wideStart : LastAddress, Boot_Frame::CommandRead, bytes);
        LastAnswerDigits = 2 * bytes + 2;
        Transmit();
        if (LastTrouble != PortTrouble::None || !ReadyToReceive())
            return false;
        uint8_t got[Wide];
        const Reply again = AwaitReply(bytes, true, got);
        Account(LastAnswerDigits, again.Digits, false);
        if (!again.Good)
            return false;
        const uint8_t* block = wide ? got + offset : got;
        if (!std::equal(block, block + Boot_Frame::BlockSize, expected)) {
            if (Trace)
                Trace->Line("not taken: the replies differ");
            return Fail("the replies differ");
        }
    }
    std::copy(expected, expected + Boot_Frame::BlockSize, Block);
    BlockLength = Boot_Frame::BlockSize;
    Settled();
    return true;
}

bool BootLink::AwaitQuietLine()
{
    try {
        if (Trace)
            Trace->Linef("waiting for %lld ms of quiet before a read that confirms",
                         static_cast<long long>(LongestWaitUs / 1000));
        int64_t quietSince = Port.NowUs();
        while (Port.NowUs() - quietSince < LongestWaitUs) {
            if (Cancelled())
                return false;
            if (Port.WaitInput(quietSince + LongestWaitUs - Port.NowUs())) {
                DropWaiting(false);
                quietSince = Port.NowUs();
            }
        }
    } catch (const ECommError& error) {
        Record(error);
    }
    return true;
}

bool BootLink::Resync()
{
    for (int attempt = 0; attempt < ResyncAttempts && Owing() && !Cancelled(); ++attempt) {
        SendRequest(Boot_Frame::SelectorProgram, Boot_Frame::IdentificationAddress, Boot_Frame::CommandRead,
                    Boot_Frame::BlockSize);
        if (ReceiveBlock() || LastTrouble != PortTrouble::None)
            break;
    }
    return !Owing() && LastTrouble == PortTrouble::None;
}

// Reads (and counts) owed digits as they come, for a second at most, until no more than OwedCap are
// owed. After a minute in which the line stayed silent since the last request or digit, the owed
// answers count as lost: the link then still confirms its next reply, as if one were owed.
bool BootLink::WaitForOwed()
{
    const int64_t start = Port.NowUs();
    if (Trace)
        Trace->Linef("waiting: earlier requests may still send %lld digits", static_cast<long long>(OwedDigits));
    for (;;) {
        if (Cancelled())
            return false;
        if (DropWaiting(false) > 0)
            LastHeardAt = Port.NowUs();
        if (OwedDigits <= OwedCap)
            return true;
        const int64_t now = Port.NowUs();
        const int64_t quietSince = std::max(LastHeardAt, SentAt);
        if (now - quietSince >= OwedSilenceUs) {
            if (Trace)
                Trace->Linef("after %lld s of silence the answers owed count as lost",
                             static_cast<long long>((now - quietSince) / 1000000));
            OwedDigits = ReplyMinimum;
            OwedAcks = 1;
            return true;
        }
        if (now - start >= OwedWaitUs)
            return false;
        Port.WaitInput(std::min(start + OwedWaitUs, quietSince + OwedSilenceUs) - now);
    }
}

// Waits for the data reply to a read of `bytes` bytes and decodes it into `into`. Alone: the reply
// must also be the only thing that comes, the line quiet after it, with exactly its digits.
BootLink::Reply BootLink::AwaitReply(int bytes, bool alone, uint8_t* into)
{
    Reply result;
    const int digits = 2 * bytes + 2;
    std::fill(into, into + bytes, uint8_t{0});
    if (into == Block)
        BlockLength = 0;
    const int64_t deadline = SentAt + WireUs(static_cast<int>(LastFrame.size()) + digits) + Allowance;
    char reply[ReplyCapacity];
    int have = 0;
    try {
        while (have < digits) {
            if (Cancelled()) {
                result.Digits = Hex_Digits(reply, have);
                Fail("cancelled");
                return result;
            }
            // Whatever has arrived belongs to the reply, up to the buffer's size.
            const int n = Port.Read(reply + have, ReplyCapacity - have);
            have += n;
            if (n > 0 && !ReplyBegun)
                LearnPace();
            ReplyBegun = ReplyBegun || have > 0;
            if (have >= digits)
                break;
            const int64_t now = Port.NowUs();
            if (now >= deadline) {
                result.Digits = Hex_Digits(reply, have);
                if (Trace)
                    Trace->Linef("time-out: %d of %d reply bytes within %lld ms%s", have, digits,
                                 static_cast<long long>((deadline - SentAt) / 1000),
                                 have > 0 ? ", reply thrown away" : "");
                if (!ReplyBegun)
                    Slower();
                Fail(ReplyBegun ? "reply incomplete" : "no reply");
                return result;
            }
            if (n > 0)
                AwaitWireTime(digits - have, deadline);
            else
                Port.WaitInput(deadline - now);
        }
        int after = 0;
        int afterDigits = 0;
        auto take_more = [&] {
            char scrap[ReplyCapacity];
            const bool room = have < ReplyCapacity;
            const int n = Port.Read(room ? reply + have : scrap, room ? ReplyCapacity - have : ReplyCapacity);
            if (room) {
                have += std::max(n, 0);
            } else if (n > 0) {
                after += n;
                afterDigits += Hex_Digits(scrap, n);
            }
            return n;
        };
        if (alone) {
            // The line must go quiet after the reply; a device that keeps on sending is not chased.
            while (Port.NowUs() < SentAt + LongestWaitUs && Port.WaitInput(AckQuietUs) && !Cancelled())
                if (take_more() <= 0)
                    break;
        } else if (have == ReplyCapacity) {
            // A read that left room in the buffer took all that had come; only a full one may leave more.
            for (int waiting = Port.InQueueCount(); waiting > 0;) {
                const int n = take_more();
                if (n <= 0)
                    break;
                waiting -= n;
            }
        }
        result.Digits = Hex_Digits(reply, have) + afterDigits;
        const Boot_Frame::Decoded decoded = Boot_Frame::Decode_Reply(reply, have, into, bytes);
        if (into == Block)
            BlockLength = decoded.Length;
        if (Trace) {
            Trace->Linef("reply %d bytes, %d data bytes, checksum %s%s", have, decoded.Length,
                         decoded.Good ? "good" : "fails: ", decoded.Good ? "" : LinkTrace::Shown(reply, have).c_str());
            if (after > 0)
                Trace->Linef("%d bytes after the reply thrown away", after);
        }
        if (!decoded.Good)
            Fail("checksum fails");
        // A reply with digits missing (stray bytes in front of it) is not the block, whatever its sum.
        else if (decoded.Length != bytes)
            Fail("not a whole block");
        else if (alone && result.Digits != digits)
            Fail("more came than one reply");
        else
            result.Good = true;
    } catch (const ECommError& error) {
        Record(error);
    }
    return result;
}

// The first byte of an answer shows how long the device took. In step, the answer is the
// request's own: the waits allow twice that, and come back down by a quarter at a time.
void BootLink::LearnPace()
{
    if (OwingAtSend)
        return;
    const int64_t took = Port.NowUs() - SentAt - WireUs(static_cast<int>(LastFrame.size()));
    const int64_t before = Allowance;
    Allowance = std::min(LongestWaitUs, std::max({FirstAllowanceUs, 2 * took, Allowance * 3 / 4}));
    if (Trace && Allowance > before)
        Trace->Linef("the device took %lld ms to answer: it is given %lld ms from now on",
                     static_cast<long long>(took / 1000), static_cast<long long>(Allowance / 1000));
}

// Nothing came within the wait: the device may only be slow, so it is given 300 ms more. (More
// than that would make a run of lost answers costly; a slow device is measured once in step.)
void BootLink::Slower()
{
    Allowance = std::min(Allowance + FirstAllowanceUs, LongestWaitUs);
    if (Trace)
        Trace->Linef("the device is given %lld ms from now on", static_cast<long long>(Allowance / 1000));
}

// Once a reply has begun, the rest cannot come sooner than the wire carries it: waiting that long
// saves waking for every few bytes.
void BootLink::AwaitWireTime(int missingBytes, int64_t deadline)
{
    const int64_t micros = std::min(WireUs(missingBytes), deadline - Port.NowUs());
    if (micros >= 500)
        Port.Sleep(micros);
}
