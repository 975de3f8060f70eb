#include "link/boot_link.h"

#include "link/link_port.h"
#include "link/link_trace.h"
#include "serial/port_error.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

constexpr int64_t AckQuietUs = 10000;  // a reply is complete once no byte has come for this long
constexpr int AckChars = 8;            // an acknowledgement on the wire, about
constexpr int AckKeep = 256;           // bytes of an acknowledgement that are kept
constexpr int ReplyCapacity = 320;
constexpr int ResyncAttempts = 3;
// Acknowledgements that must end alike (CR, CR LF, LF CR, or at one length with nothing after),
// one after the other, before the link takes the next one at that end instead of after the quiet
// pause.
constexpr int EndingsToTrust = 3;
// Asks for the 57-byte answer that shows where the device stands, this often before giving up.
constexpr int MarkerRounds = 3;
// Blocks read lately whose bytes are kept, for a read put in between.
constexpr size_t KnownBlocksKept = 8;
constexpr int BlockBytes = Boot_Frame::BlockSize;
// After a reply, bytes that go on coming this soon belong to another answer the reply was glued to.
constexpr int64_t GlueWindowUs = 1000;
// Of the last four writes, three that went well only when sent again a moment after a failure
// right after the acknowledgement before them show a device that needs a breath; answers lost now
// and then, even 3 % of them, do not.
constexpr unsigned BreathWindow = 0xF;
constexpr int BreathShown = 3;
// Writes with the breath before it is tried shorter again, in case it no longer helps.
constexpr int BreathTrial = 64;

// A change of a wait worth a line in the trace: a tenth of it or more, not each microsecond.
bool Changed_Much(int64_t before, int64_t after)
{
    return (after > before ? after - before : before - after) * 10 >= before;
}

bool Hex_Digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

}  // namespace

int64_t BootLink::ReplyAllowanceUs() const
{
    return Replies.Allowance();
}

int64_t BootLink::AckAllowanceUs() const
{
    // Before its first acknowledgement, a device is taken to write about as fast as it reads.
    if (Acks.Count() == 0)
        return Replies.Count() > 0 ? Replies.Allowance() : UnheardAckWaitUs;
    return Acks.Allowance();
}

BootLink::BootLink(LinkPort& port)
    : Port(port)
{
    // Whoever used the port before may have one request outstanding.
    Flight.push_back(Read{Asked::Foreign, Key{}});
}

void BootLink::Record(const Port_Error& error)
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

// A wait ran out: the next of its kind is longer, and its answer, should it still come, shows how
// late the device was.
void BootLink::RanOut(Answer_Wait& wait)
{
    wait.RanOut();
    LateOf = &wait;
    LateFrom = FrameOutAt;
}

// An answer began at `at` that belongs to a request whose wait, `late`, had run out (it came before
// any request sent since could have been answered, or another answer followed it at once): it came
// after all, and the waits are made to cover it again.
void BootLink::NoteLate(Answer_Wait*& late, int64_t at)
{
    if (!late)
        return;
    late->CameLate(at - LateFrom);
    if (Trace)
        Trace->Linef("an answer came %lld ms after its request, once its wait had run out: waits of %lld ms from now on",
                     static_cast<long long>((at - LateFrom) / 1000), static_cast<long long>(late->Allowance() / 1000));
    late = nullptr;
}

int64_t BootLink::WireUs(int chars) const
{
    return int64_t{chars} * Port.CharUs();
}

// What waits before a request is the rest of earlier answers: the purge drops it. Digits among it
// may be a piece of an answer whose rest is still to come.
void BootLink::DropWaiting()
{
    char scrap[ReplyCapacity];
    int dropped = 0;
    bool digits = false;
    for (int waiting = Port.InQueueCount(); waiting > 0;) {
        const int n = Port.Read(scrap, std::min<int>(waiting, sizeof scrap));
        if (n <= 0)
            break;
        waiting -= n;
        dropped += n;
        digits = digits || std::any_of(scrap, scrap + n, Hex_Digit);
    }
    Doubt = Doubt || digits;
    if (Trace && dropped > 0)
        Trace->Linef("%d bytes of earlier answers thrown away", dropped);
    if (dropped > 0)
        NoteLate(LateOf, Port.NowUs());
    Port.Purge();
}

void BootLink::Send(const std::string& frame, int command, Key key, Asked asked)
{
    LastTrouble = PortTrouble::None;
    LeaveBreath();
    // An exchange nobody wants any more puts nothing on the line: a stop means no further write.
    SendCancelled = Cancelled();
    if (SendCancelled) {
        if (Trace)
            Trace->Line("not sent: the exchange is no longer wanted");
        return;
    }
    SendsOfKey = key == LastKey && command == LastCommand ? SendsOfKey + 1 : 1;
    LastCommand = command;
    LastKey = key;
    if (!Port.IsOpen()) {
        LastTrouble = PortTrouble::NotOpen;
        return;
    }
    if (Trace && !PortNoted) {
        PortNoted = true;
        if (const std::string note = Port.Note(); !note.empty())
            Trace->Line(note);
    }
    try {
        DropWaiting();
        // A frame that does not go out in time simply gets no answer.
        const int written = Port.Write(frame.data(), static_cast<int>(frame.size()));
        SentAt = Port.NowUs();
        FrameOutAt = SentAt + WireUs(static_cast<int>(frame.size()));
        if (asked != Asked::Foreign) {
            // A block read before and not written since holds the same bytes now.
            Read read{asked, key};
            const auto known = std::find_if(KnownBlocks.begin(), KnownBlocks.end(),
                                            [&](const auto& block) { return block.first == key; });
            if (asked == Asked::Block && known != KnownBlocks.end()) {
                read.Known = true;
                read.Holds = known->second;
            }
            Flight.push_back(read);
        }
        if (Trace)
            Trace->Line("send " + LinkTrace::Shown(frame.data(), static_cast<int>(frame.size())) + " ("
                        + std::to_string(frame.size()) + " bytes" + (written < 0 ? ", not sent in time)" : ")"));
    } catch (const Port_Error& error) {
        Record(error);
    }
}

void BootLink::SendRequest(int selector, uint32_t address, int command, int count)
{
    const Key key{selector, address};
    const bool block = command == Boot_Frame::CommandRead && count == BlockBytes;
    const bool marker = command == Boot_Frame::CommandRead && count == Boot_Frame::MarkerLength
                        && selector == Boot_Frame::SelectorExternal && address == 0;
    // The answer that shows where the device stands goes first when this read's reply could
    // otherwise not be told from another's: after something went wrong, or in a run of blocks alike.
    // Its answer shows that only while no earlier such answer can still come.
    if (block && (Doubt || (Alike && !(key == TakenKey))) && Port.IsOpen()) {
        if (Markers() == 0)
            AskMarker();
        else if (const std::optional<Key> separator = Doubt ? std::nullopt : Separator(key, TakenContent))
            ReadSeparator(*separator);
    }
    LastCount = count;
    Send(Boot_Frame::Request(selector, address, command, count), command, key,
         block ? Asked::Block : marker ? Asked::Marker : Asked::Foreign);
}

// The 57-byte read: once its answer has come, everything asked before it has been answered or lost.
bool BootLink::AskMarker()
{
    if (Trace)
        Trace->Line("asking where the device stands");
    LastCount = Boot_Frame::MarkerLength;
    Send(Boot_Frame::Request(Boot_Frame::SelectorExternal, 0, Boot_Frame::CommandRead, Boot_Frame::MarkerLength),
         Boot_Frame::CommandRead, Key{Boot_Frame::SelectorExternal, 0}, Asked::Marker);
    if (!ReadyToReceive())
        return false;
    uint8_t scrap[Boot_Frame::MarkerLength];
    if (!AwaitReply(scrap, Boot_Frame::MarkerLength).Good) {
        Doubt = true;
        return false;
    }
    return true;
}

void BootLink::SendBlock(int selector, uint32_t address, int command, const uint8_t* data, int length)
{
    const Key key{selector, address};
    // Reads of this block still in flight bring what it held before; what it holds now is unknown.
    for (Read& read : Flight)
        if (read.What == Asked::Block && read.Of == key)
            read.Written = true;
    std::erase_if(KnownBlocks, [&](const auto& known) { return known.first == key; });
    LastCount = length;
    Send(Boot_Frame::Block(selector, address, command, data, length), command, key, Asked::Foreign);
}

bool BootLink::ReadyToReceive()
{
    ReplyBegun = false;
    if (SendCancelled)
        return Fail("cancelled");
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

bool BootLink::Learns(Key key) const
{
    // Karn's rule: an answer to a request sent again may be the earlier send's.
    return SendsOfKey == 1 && LastKey == key;
}

// On a device that has shown it needs one, the pause after a write's acknowledgement (cut short by
// a cancel request, which the send then finds).
void BootLink::LeaveBreath()
{
    SentRightAfterAck = AfterWriteAck;
    AfterWriteAck = false;
    if (!SentRightAfterAck || Breath == 0)
        return;
    const int64_t wait = AckTakenAt + (TryingShorter ? Breath / 2 : Breath) - Port.NowUs();
    if (wait > 0)
        Port.Sleep(wait);
}

// A request sent right after a write's acknowledgement that fails, while the same request a moment
// later does not, shows a device still deaf then (programming its flash); the breath grows while
// that happens again and again, and is tried shorter now and then.
void BootLink::LearnBreath(bool good)
{
    if (!good) {
        LostRightAfterAck = LostRightAfterAck || SentRightAfterAck;
        return;
    }
    const bool needed = LostRightAfterAck && !SentRightAfterAck && SendsOfKey > 1;
    LostRightAfterAck = false;
    if (LastCommand != Boot_Frame::CommandWrite)
        return;
    BreathNeeded = (BreathNeeded << 1 | (needed ? 1u : 0u)) & BreathWindow;
    if (TryingShorter) {
        TryingShorter = false;
        if (!needed) {
            Breath = Breath / 2 < FirstBreathUs ? 0 : Breath / 2;
            if (Trace)
                Trace->Linef("a shorter breath sufficed: %lld ms after each acknowledgement from now on",
                             static_cast<long long>(Breath / 1000));
        }
    } else if (std::popcount(BreathNeeded) >= BreathShown && Breath < LongestBreathUs) {
        Breath = Breath == 0 ? FirstBreathUs : std::min(2 * Breath, LongestBreathUs);
        BreathNeeded = 0;
        BreathWrites = 0;
        if (Trace)
            Trace->Linef("requests right after an acknowledgement are lost: %lld ms of breath after each from now on",
                         static_cast<long long>(Breath / 1000));
    } else if (Breath > 0 && ++BreathWrites >= BreathTrial) {
        BreathWrites = 0;
        TryingShorter = true;
    }
}

bool BootLink::WaitAck()
{
    if (!ReadyToReceive())
        return false;
    const Reply ack = AwaitAck();
    AfterWriteAck = ack.Good && LastCommand == Boot_Frame::CommandWrite;
    if (AfterWriteAck)
        AckTakenAt = Port.NowUs();
    if (LastTrouble == PortTrouble::None)
        LearnBreath(ack.Good);
    if (ack.Good && ack.Timed && LastCommand == Boot_Frame::CommandWrite && Learns(LastKey)) {
        const int64_t before = AckAllowanceUs();
        Acks.Learn(ack.DeviceUs);
        Acks.Answered(ack.DeviceUs);
        if (Trace && Changed_Much(before, AckAllowanceUs()))
            Trace->Linef("the device took %lld ms to acknowledge: it is given %lld ms from now on",
                         static_cast<long long>(ack.DeviceUs / 1000), static_cast<long long>(AckAllowanceUs() / 1000));
    }
    return ack.Good;
}

BootLink::Reply BootLink::AwaitAck()
{
    Reply result;
    const bool erase = LastCommand == Boot_Frame::CommandErase;
    // An erase may take the device long; a write is given its allowance.
    const int64_t allowance = erase ? LongestWaitUs : AckAllowanceUs();
    const int64_t firstByteBy = FrameOutAt + WireUs(AckChars) + allowance;
    // Until the device has acknowledged a write of its own, nothing tells how long its writes take,
    // and a write sent again would be carried out again: the first is given the longest wait, once.
    const bool longestWait = !erase && Acks.Count() == 0 && !LongestAckWaitSpent;
    // Otherwise, with nothing come by then, a write is waited for longer before it goes again: twice
    // its wait, and the longest time the device took lately (a late acknowledgement is still its
    // own, and the wait is learnt from it), but only on a device that has once been slower than its
    // allowance or while that has never run out in vain (a device slow now and then shows it at its
    // first slow page; on a quick one it only doubles what a lost acknowledgement costs), and not
    // after a wait in vain (the line may be out for a while).
    const bool grace = !erase && !longestWait && !LastAckWaitSilent && (GraceOfUse || !GraceInVain);
    const int64_t patience = Acks.Count() > 0 ? Acks.LastChance() : 2 * allowance;
    const int64_t lastChanceBy = longestWait ? FrameOutAt + LongestWaitUs
                                 : grace     ? std::min(FrameOutAt + WireUs(AckChars) + patience, FrameOutAt + LongestWaitUs)
                                             : firstByteBy;
    const int64_t endBy = SentAt + LongestWaitUs;
    char reply[AckKeep];
    int kept = 0;
    int64_t firstByteAt = 0;
    bool graceSaid = !grace;
    // Only this exchange can still show that the last wait that ran out was too short.
    Answer_Wait* late = std::exchange(LateOf, nullptr);
    try {
        for (;;) {
            if (Cancelled()) {
                Fail("cancelled");
                return result;
            }
            // Bytes beyond the kept ones are dropped, as the next request's purge would drop them.
            char chunk[AckKeep];
            const int n = Port.Read(chunk, AckKeep);
            const int64_t now = Port.NowUs();
            if (n > 0) {
                if (!ReplyBegun) {
                    firstByteAt = now;
                    GraceOfUse = GraceOfUse || (!erase && now > firstByteBy);
                    if (now < FrameOutAt)
                        NoteLate(late, now);
                }
                ReplyBegun = true;
                LastAckWaitSilent = false;
                const int take = std::min(n, AckKeep - kept);
                std::copy_n(chunk, take, reply + kept);
                kept += take;
                if ((Boot_Frame::Ack_Is_Ok(reply, kept) && EndsAsLearnt(reply, kept)) || WholeRefusal(reply, kept))
                    break;
            }
            if (!ReplyBegun) {
                if (now >= lastChanceBy) {
                    if (Trace)
                        Trace->Linef("time-out: no acknowledgement within %lld ms",
                                     static_cast<long long>((lastChanceBy - SentAt) / 1000));
                    Fail("no acknowledgement");
                    AnswerOwed = true;
                    if (!erase && !longestWait)
                        RanOut(Acks);
                    LongestAckWaitSpent = LongestAckWaitSpent || longestWait;
                    LastAckWaitSilent = LastAckWaitSilent || !erase;
                    GraceInVain = GraceInVain || grace;
                    return result;
                }
                if (now >= firstByteBy && !graceSaid && Trace)
                    Trace->Line("no acknowledgement yet: waiting longer before the write goes again");
                graceSaid = graceSaid || now >= firstByteBy;
                Port.WaitInput((now < firstByteBy ? firstByteBy : lastChanceBy) - now);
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
    } catch (const Port_Error& error) {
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
        // After a wait that ran out, the first of them is that wait's own.
        NoteLate(late, firstByteAt);
        AckEndingsAlike = 0;
        Fail("two answers in one");
        LetLineGoQuiet(AckAllowanceUs());
        return result;
    }
    const bool owedBefore = AnswerOwed;
    AnswerOwed = firstByteAt < FrameOutAt;
    if (!ok) {
        // "ERR." that began after the frame, with nothing else owed, is this write's whole answer.
        const bool ownRefusal = Boot_Frame::Is_Refusal(reply, kept) && !owedBefore && !AnswerOwed;
        Fail(ownRefusal ? "refused" : "acknowledgement without O.K.");
        // An answer without "O.K." may be a piece of an earlier one, whose own answer is still to
        // come: a write sent at once would arrive while the device answers and, on a device deaf
        // while it sends, be spoilt in turn, one answer behind for ever.
        if (!ownRefusal)
            LetLineGoQuiet(AckAllowanceUs());
        return result;
    }
    LearnEnding(reply, kept);
    result.Good = true;
    result.Timed = firstByteAt >= FrameOutAt;
    result.DeviceUs = firstByteAt - FrameOutAt;
    return result;
}

void BootLink::LearnEnding(const char* reply, int kept)
{
    const Boot_Frame::Ending ending = Boot_Frame::Ending_Of(reply, kept);
    AckEndingsAlike = !ending.Regular ? 0 : Boot_Frame::Ends_Alike(ending, AckEnding) ? AckEndingsAlike + 1 : 1;
    AckEnding = ending;
    if (Trace && AckEndingsAlike == EndingsToTrust) {
        const std::string end = ending.LineEnd.empty()
                                    ? std::to_string(ending.Length) + " bytes"
                                    : LinkTrace::Shown(ending.LineEnd.data(), static_cast<int>(ending.LineEnd.size()));
        Trace->Line("acknowledgements end alike (" + end + "): taken there from now on");
    }
}

bool BootLink::EndsAsLearnt(const char* reply, int kept) const
{
    return AckEndingsAlike >= EndingsToTrust && Boot_Frame::Ends_Alike(Boot_Frame::Ending_Of(reply, kept), AckEnding);
}

// "ERR." is whole at the line end this device ends its answers with (any line end before that is
// known; at once on a device whose answers end with nothing).
bool BootLink::WholeRefusal(const char* reply, int kept) const
{
    if (!Boot_Frame::Is_Refusal(reply, kept))
        return false;
    const Boot_Frame::Ending ending = Boot_Frame::Ending_Of(reply, kept);
    if (AckEndingsAlike < EndingsToTrust)
        return ending.Regular && !ending.LineEnd.empty();
    if (AckEnding.LineEnd.empty())
        return kept == 4;
    return ending.Regular && ending.LineEnd == AckEnding.LineEnd;
}

// Reads and drops whatever comes until nothing has come for `quietUs`, for at most the longest wait.
void BootLink::LetLineGoQuiet(int64_t quietUs)
{
    int dropped = 0;
    try {
        for (const int64_t giveUp = Port.NowUs() + LongestWaitUs;
             Port.NowUs() < giveUp && !Cancelled() && Port.WaitInput(quietUs);) {
            char scrap[ReplyCapacity];
            const int n = Port.Read(scrap, sizeof scrap);
            if (n <= 0)
                break;
            dropped += n;
        }
    } catch (const Port_Error& error) {
        Record(error);
    }
    if (Trace && dropped > 0)
        Trace->Linef("%d bytes thrown away until the line went quiet", dropped);
}

bool BootLink::ReceiveBlock()
{
    if (!ReadyToReceive())
        return false;
    if (LastCommand != Boot_Frame::CommandRead || LastCount != BlockBytes) {
        // The test request: its answer shows where the device stands, but it is never a block.
        uint8_t scrap[BlockBytes];
        const int count = std::clamp(LastCount, 0, BlockBytes);
        if (!AwaitReply(scrap, count).Good)
            Doubt = true;
        return Fail("not a block read");
    }
    const Reply reply = AwaitReply(Block, BlockBytes);
    if (LastTrouble == PortTrouble::None)
        LearnBreath(reply.Good);
    if (!reply.Good) {
        Doubt = true;
        return false;
    }
    Content got;
    std::copy_n(Block, BlockBytes, got.begin());
    const Key key = LastKey;
    const bool learns = Learns(key) && reply.Timed && !Doubt;
    if (!Take(key, got) && !Resolve(key, got))
        return false;
    if (learns) {
        const int64_t before = Replies.Usual();
        Replies.Learn(reply.DeviceUs);
        if (Trace && Changed_Much(before, Replies.Usual()))
            Trace->Linef("the device took %lld ms to reply: it is given %lld ms from now on",
                         static_cast<long long>(reply.DeviceUs / 1000), static_cast<long long>(Replies.Usual() / 1000));
    }
    return true;
}

bool BootLink::Produces(const Read& read, const Content& got) const
{
    switch (read.What) {
    case Asked::Foreign: return true;
    case Asked::Marker: return false;
    case Asked::Block: return !read.Known || read.Holds == got;
    }
    return true;
}

// Reads in flight other than those of the block asked for that could have brought `got`;
// `unknown`: some of them hold bytes nobody knows.
int BootLink::Rivals(Key key, const Content& got, bool& unknown) const
{
    int rivals = 0;
    unknown = false;
    for (const Read& read : Flight)
        if (Produces(read, got) && (read.What != Asked::Block || !(read.Of == key) || read.Written)) {
            ++rivals;
            unknown = unknown || !read.Known;
        }
    return rivals;
}

// Requests in flight whose answer could be a 57-byte one.
int BootLink::Markers() const
{
    return static_cast<int>(std::count_if(Flight.begin(), Flight.end(), [](const Read& r) { return r.What != Asked::Block; }));
}

// A good reply `got` came to a read of `key`. Whatever read brought it, the reads older than the
// oldest that could have are over. True when it can only be the block's.
bool BootLink::Take(Key key, const Content& got)
{
    // While a piece of an earlier answer may still come, a reply may be glued and is no answer at all.
    if (Doubt)
        return false;
    const auto oldest = std::find_if(Flight.begin(), Flight.end(), [&](const Read& read) { return Produces(read, got); });
    Flight.erase(Flight.begin(), oldest);
    bool unknown = false;
    if (Rivals(key, got, unknown) > 0)
        return false;
    Remember(key, got);
    return true;
}

// A block read lately and not written since, unlike `got` and unlike what any read in flight holds:
// a read of it, put in between, moves past every read before it.
std::optional<BootLink::Key> BootLink::Separator(Key target, const Content& got) const
{
    for (auto it = KnownBlocks.rbegin(); it != KnownBlocks.rend(); ++it) {
        const bool clash = it->first == target || it->second == got
                           || std::any_of(Flight.begin(), Flight.end(), [&](const Read& read) {
                                  return read.What == Asked::Block && read.Known && read.Holds == it->second;
                              });
        if (!clash)
            return it->first;
    }
    return std::nullopt;
}

bool BootLink::ReadSeparator(Key separator)
{
    if (Trace)
        Trace->Linef("a read of %02d %06X in between", separator.Selector, separator.Address);
    Content between;
    if (!ReadAgain(separator, between))
        return false;
    Take(separator, between);
    return true;
}

// One more read of a block, straight away, within the resolution of a reply.
bool BootLink::ReadAgain(Key key, Content& got)
{
    Send(Boot_Frame::Request(key.Selector, key.Address, Boot_Frame::CommandRead, BlockBytes), Boot_Frame::CommandRead,
         key, Asked::Block);
    if (!ReadyToReceive())
        return false;
    uint8_t bytes[BlockBytes];
    if (!AwaitReply(bytes, BlockBytes).Good) {
        Doubt = true;
        return false;
    }
    std::copy_n(bytes, BlockBytes, got.begin());
    return true;
}

void BootLink::Remember(Key key, const Content& got)
{
    for (Read& read : Flight)
        if (read.What == Asked::Block && read.Of == key && !read.Written) {
            read.Known = true;
            read.Holds = got;
        }
    std::erase_if(KnownBlocks, [&](const auto& known) { return known.first == key; });
    KnownBlocks.emplace_back(key, got);
    if (KnownBlocks.size() > KnownBlocksKept)
        KnownBlocks.erase(KnownBlocks.begin());
    if (!(key == TakenKey))
        Alike = got == TakenContent;
    TakenKey = key;
    TakenContent = got;
    std::copy(got.begin(), got.end(), Block);
    BlockLength = BlockBytes;
}

// The reply may be another's, or glued from pieces. Where only reads of known blocks compete and
// no other 57-byte request is in flight, that request shows where the device stands and the block
// is asked for again; otherwise the block must come often enough in a row.
bool BootLink::Resolve(Key key, Content got)
{
    bool unknown = false;
    int rivals = Rivals(key, got, unknown);
    if (rivals > 0 && !unknown)
        Alike = true;
    if (Trace)
        Trace->Linef("not yet taken: %d other reads in flight could have brought this reply%s", rivals,
                     Doubt ? ", or pieces of earlier answers" : "");
    Content next;
    for (int round = 0; round < MarkerRounds && !unknown && !Doubt; ++round) {
        // The 57-byte read while no other can still be answered; else a block known to differ.
        const std::optional<Key> separator = Markers() == 0 ? std::nullopt : Separator(key, got);
        if (Markers() > 0 && !separator)
            break;
        if (separator ? !ReadSeparator(*separator) : !AskMarker())
            return false;
        if (!ReadAgain(key, next))
            return false;
        if (Take(key, next))
            return true;
        got = next;
        rivals = Rivals(key, got, unknown);
    }
    int needed = std::max(Doubt ? 2 : 1, 2 * rivals + 1);
    int inARow = 1;
    for (int round = 0; round < needed + 2; ++round) {
        if (!ReadAgain(key, next))
            return false;
        if (Take(key, next))
            return true;
        if (next == got) {
            ++inARow;
        } else {
            got = next;
            inARow = 1;
            needed = std::max(Doubt ? 2 : 1, 2 * Rivals(key, got, unknown) + 1);
        }
        if (inARow >= needed) {
            TakeByAgreement(key, got);
            return true;
        }
    }
    return Fail("the reply cannot be told from another request's");
}

// `got` came 2n + 1 times in a row (at least twice) to reads of `key`, n being the other reads that
// could have brought it: one of them was the block's own, whole answer, so every read older than
// the first read of `key` in flight, and every piece of an earlier answer, is over.
void BootLink::TakeByAgreement(Key key, const Content& got)
{
    const auto first = std::find_if(Flight.begin(), Flight.end(), [&](const Read& read) {
        return read.What == Asked::Block && read.Of == key && !read.Written;
    });
    Flight.erase(Flight.begin(), first);
    Doubt = false;
    if (Trace)
        Trace->Line("taken: the same block came often enough in a row");
    Remember(key, got);
}

bool BootLink::Resync()
{
    bool answered = false;
    for (int attempt = 0; attempt < ResyncAttempts && !Cancelled(); ++attempt) {
        SendRequest(Boot_Frame::SelectorProgram, Boot_Frame::IdentificationAddress, Boot_Frame::CommandRead, BlockBytes);
        if (ReceiveBlock()) {
            // Taken by agreement, no reply told how long the device takes: one that does.
            if (Replies.Count() == 0)
                AskMarker();
            return true;
        }
        answered = answered || ReplyBegun;
        if (LastTrouble != PortTrouble::None)
            break;
    }
    return answered;
}

// Waits for the data reply to the last read, of `count` bytes, and decodes it into `into`. A
// 57-byte answer, once taken, puts an end to everything asked before the oldest such request.
BootLink::Reply BootLink::AwaitReply(uint8_t* into, int count)
{
    Reply result;
    const int digits = 2 * count + 2;
    std::fill(into, into + count, uint8_t{0});
    if (into == Block)
        BlockLength = 0;
    // A reply whose first byte has not come by its wait is lost; once begun, it is given its wire
    // time on top.
    const int64_t firstByteBy = FrameOutAt + WireUs(1) + ReplyAllowanceUs();
    const int64_t deadline = firstByteBy + WireUs(digits - 1);
    char reply[ReplyCapacity];
    int have = 0;
    int64_t firstByteAt = 0;
    // Only this exchange can still show that the last wait that ran out was too short.
    Answer_Wait* late = std::exchange(LateOf, nullptr);
    try {
        while (have < digits) {
            if (Cancelled()) {
                Fail("cancelled");
                return result;
            }
            // Whatever has arrived belongs to the reply, up to the buffer's size.
            const int n = Port.Read(reply + have, ReplyCapacity - have);
            const int64_t now = Port.NowUs();
            if (n > 0 && !ReplyBegun) {
                firstByteAt = now;
                if (now < FrameOutAt)
                    NoteLate(late, now);
            }
            have += std::max(n, 0);
            ReplyBegun = ReplyBegun || have > 0;
            if (have >= digits)
                break;
            if (WholeRefusal(reply, have)) {
                // A whole answer: the request is refused, and waiting on would only lose time.
                if (Trace)
                    Trace->Line("refused: " + LinkTrace::Shown(reply, have));
                AnswerOwed = firstByteAt < FrameOutAt;
                Fail("refused");
                return result;
            }
            const int64_t until = have > 0 ? deadline : firstByteBy;
            if (now >= until) {
                if (Trace)
                    Trace->Linef("time-out: %d of %d reply bytes within %lld ms%s", have, digits,
                                 static_cast<long long>((until - SentAt) / 1000),
                                 have > 0 ? ", reply thrown away" : "");
                Fail(ReplyBegun ? "reply incomplete" : "no reply");
                AnswerOwed = true;
                // The device may be slower than it was: each wait in a row that runs out is longer,
                // up to 0.7 s (a described device answers within 0.5 s), so that a lost answer costs less
                // than a second.
                RanOut(Replies);
                return result;
            }
            // A refusal is a few bytes long: its end is awaited as it comes.
            const bool mayBeRefusal = std::equal(reply, reply + std::min(have, 4), "ERR.");
            if (n > 0 && !mayBeRefusal) {
                // The rest cannot come sooner than the wire carries it.
                const int64_t micros = std::min(WireUs(digits - have), deadline - now);
                if (micros >= 500)
                    Port.Sleep(micros);
            } else {
                Port.WaitInput(until - now);
            }
        }
        // Digits that go on coming belong to a further answer, and this reply may be glued from the
        // end of an earlier one and the start of that one.
        bool more = false;
        const int64_t glueEnd = Port.NowUs() + std::max(GlueWindowUs, 3 * Port.CharUs());
        for (int64_t now = Port.NowUs(); now < glueEnd && !more && !Cancelled(); now = Port.NowUs()) {
            if (!Port.WaitInput(glueEnd - now))
                continue;
            char scrap[ReplyCapacity];
            const int n = Port.Read(scrap, sizeof scrap);
            more = std::any_of(scrap, scrap + std::max(n, 0), Hex_Digit);
        }
        AnswerOwed = firstByteAt < FrameOutAt;
        const Boot_Frame::Decoded decoded = Boot_Frame::Decode_Reply(reply, have, into, count);
        if (into == Block)
            BlockLength = decoded.Length;
        if (Trace)
            Trace->Linef("reply %d bytes, %d data bytes, checksum %s%s%s", have, decoded.Length,
                         decoded.Good ? "good" : "fails: ", decoded.Good ? "" : LinkTrace::Shown(reply, have).c_str(),
                         more ? ", more digits after it" : "");
        if (more) {
            // After a wait that ran out, the first of two answers in a row is that wait's own.
            NoteLate(late, firstByteAt);
            // The device is answering requests queued behind this one: the line is let go quiet,
            // so that the next request finds it idle. After a wait that ran out, the device may be
            // slower than it was and answering one behind: the quiet must outlast its own time.
            LetLineGoQuiet(Replies.Grown() ? ReplyAllowanceUs() : AckQuietUs);
            Fail("more came than one reply");
        }
        else if (!decoded.Good)
            Fail("checksum fails");
        // A reply with digits missing (stray bytes in front of it) is not the block, whatever its sum.
        else if (decoded.Length != count)
            Fail("not a whole block");
        else
            result.Good = true;
        // The wait stays long until a reply of the request's own (sent once, while in step) comes
        // within the usual one: a reply in the longer wait, or one that may be an earlier send's,
        // does not show that the device is quick again.
        if (Learns(LastKey) && !Doubt && firstByteAt >= FrameOutAt)
            Replies.Answered(firstByteAt - FrameOutAt);
    } catch (const Port_Error& error) {
        Record(error);
        return result;
    }
    if (result.Good && count == Boot_Frame::MarkerLength) {
        const auto oldest = std::find_if(Flight.begin(), Flight.end(), [](const Read& r) { return r.What != Asked::Block; });
        Flight.erase(Flight.begin(), oldest);
        if (Markers() == 1) {
            Doubt = false;
            if (Trace)
                Trace->Line("in step: everything asked before has been answered or lost");
            // The answer is this request's own: its time is the device's.
            if (firstByteAt >= FrameOutAt && SendsOfKey == 1)
                Replies.Learn(firstByteAt - FrameOutAt);
        }
    }
    result.Timed = firstByteAt >= FrameOutAt;
    result.DeviceUs = firstByteAt - FrameOutAt;
    return result;
}
