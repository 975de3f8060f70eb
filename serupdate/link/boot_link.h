#pragma once

#include "link/answer_wait.h"
#include "link/frames.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class LinkPort;
class LinkTrace;
class Port_Error;

// What went wrong with the port during the last exchange, beyond a missing or bad answer.
enum class PortTrouble {
    None,
    NotOpen,     // the port is not open: nothing was sent
    Error,       // the port raised an error: the exchange failed at once
    DeviceGone,  // the port reported that its device has gone away
};

// The four link operations on a port. Each exchange is one send followed by its reply operation:
// SendBlock + WaitAck (write), SendRequest + WaitAck (erase), SendRequest + ReceiveBlock (read).
// Port failures never escape: they make the reply operation fail and are recorded in Trouble().
// Whatever the line does to the answers, the link never takes one for a later request than its
// own, and its waits follow the device (answer_wait.h). What it relies on and the rules by which
// it keeps in step: see docs/link.md.
class BootLink {
public:
    static constexpr int64_t LongestWaitUs = Answer_Wait::LongestUs;  // the acknowledgement wait
    static constexpr int64_t FirstReplyWaitUs = 500000;                // the data reply wait
    // A write's acknowledgement once the longest wait has been spent, before any answer.
    static constexpr int64_t UnheardAckWaitUs = 400000;
    static constexpr int PaceSamples = Answer_Wait::Samples;
    // The longest the waits grow to after waits in a row that ran out (a described device answers
    // a read within 0.5 s).
    static constexpr int64_t ReplyBoostLimitUs = 700000;
    static constexpr int64_t AckBoostLimitUs = 800000;
    // The pause after a write's acknowledgement on a device that has shown it needs one: it starts
    // at the 10 ms of quiet the updater first left after every answer, and doubles while it does
    // not suffice.
    static constexpr int64_t FirstBreathUs = 10000;
    static constexpr int64_t LongestBreathUs = 40000;

    explicit BootLink(LinkPort& port);

    // Asked before every send and before and after every wait; true ends the exchange at once with
    // failure, and a send asked while it holds puts nothing on the line.
    void SetCancel(std::function<bool()> cancelled) { Cancelled = std::move(cancelled); }
    // Every frame sent, every reply's verdict and every byte thrown away go to the trace; null: none.
    void SetTrace(LinkTrace* trace) { Trace = trace; }

    void SendRequest(int selector, uint32_t address, int command, int count);
    void SendBlock(int selector, uint32_t address, int command, const uint8_t* data, int length);
    // True when the answer, taken once the line has been quiet for 10 ms (or at its line end, once
    // this device has shown that its acknowledgements end so), holds "O.K." at bytes 3 to 6 and no
    // second answer.
    bool WaitAck();
    // True when a data reply of 258 or more bytes came in time, decoded to a whole block with a
    // matching checksum, and is the block asked for (see above).
    bool ReceiveBlock();
    // Reads the identification block until a reply is taken (a few tries): afterwards nothing that
    // was asked before can pass for a later reply. True when it was taken, or else when anything
    // came: the device answers.
    bool Resync();

    uint8_t Block[Boot_Frame::BlockSize] = {};
    int BlockLength = 0;
    PortTrouble Trouble() const { return LastTrouble; }
    // Whether any byte came during the last reply operation (a reply that failed, or a silent device).
    bool Answered() const { return ReplyBegun; }
    // Why the last reply operation failed, in a few words (for the trace); empty after success.
    const char* Failure() const { return LastFailure; }
    // Whether the last send went out (not when the port failed or the exchange was cancelled).
    bool Sent() const { return LastTrouble == PortTrouble::None && !SendCancelled; }
    // What the next data reply and the next write's acknowledgement are given beyond their wire time.
    int64_t ReplyAllowanceUs() const;
    int64_t AckAllowanceUs() const;
    // The pause left to the device after each write's acknowledgement (0: none).
    int64_t BreathUs() const { return Breath; }

private:
    using Content = std::array<uint8_t, Boot_Frame::BlockSize>;
    struct Key {
        int Selector = -1;
        uint32_t Address = 0;
        bool operator==(const Key&) const = default;
    };
    enum class Asked {
        Block,    // a read of one block
        Marker,   // the 57-byte read: its answer is no block's
        Foreign,  // whoever used the port before: anything
    };
    struct Read {
        Asked What = Asked::Foreign;
        Key Of;
        bool Known = false;
        bool Written = false;  // the block was written since this read went out: it holds older bytes
        Content Holds{};
    };
    struct Reply {
        bool Good = false;
        bool Timed = false;  // the first byte came after the request was out: DeviceUs is its time
        int64_t DeviceUs = 0;
    };
    void Send(const std::string& frame, int command, Key key, Asked asked);
    bool ReadyToReceive();
    void Record(const Port_Error& error);
    bool Fail(const char* why);
    void DropWaiting();
    void LetLineGoQuiet(int64_t quietUs);
    void LearnEnding(const char* reply, int kept);
    void LeaveBreath();
    void LearnBreath(bool good);
    bool EndsAsLearnt(const char* reply, int kept) const;
    bool WholeRefusal(const char* reply, int kept) const;
    Reply AwaitAck();
    Reply AwaitReply(uint8_t* into, int count);
    bool Take(Key key, const Content& got);
    bool Resolve(Key key, Content got);
    bool AskMarker();
    std::optional<Key> Separator(Key target, const Content& got) const;
    bool ReadSeparator(Key separator);
    bool ReadAgain(Key key, Content& got);
    void TakeByAgreement(Key key, const Content& got);
    bool Produces(const Read& read, const Content& got) const;
    int Rivals(Key key, const Content& got, bool& unknown) const;
    int Markers() const;
    void Remember(Key key, const Content& got);
    int64_t WireUs(int chars) const;
    void RanOut(Answer_Wait& wait);
    void NoteLate(Answer_Wait*& late, int64_t at);
    bool Learns(Key key) const;

    LinkPort& Port;
    std::function<bool()> Cancelled = [] { return false; };
    PortTrouble LastTrouble = PortTrouble::None;
    bool SendCancelled = false;  // the last send found the exchange cancelled and sent nothing
    std::deque<Read> Flight;
    std::vector<std::pair<Key, Content>> KnownBlocks;  // blocks read lately and not written since
    // Something went wrong since the line was last known to be in step: a piece of an earlier
    // answer may still come.
    bool Doubt = true;
    bool Alike = false;  // the last block taken held the bytes of the one before it
    Key TakenKey;
    Content TakenContent{};
    int LastCommand = 0;
    int LastCount = 0;
    Key LastKey;
    int SendsOfKey = 0;  // sends of LastKey in a row
    int64_t SentAt = 0;
    int64_t FrameOutAt = 0;  // when the frame has fully gone out on the wire
    Answer_Wait Replies{FirstReplyWaitUs, FirstReplyWaitUs, ReplyBoostLimitUs};
    Answer_Wait Acks{LongestWaitUs, UnheardAckWaitUs, AckBoostLimitUs};
    // The wait that ran out last, while its answer may still come, and when that request was out.
    Answer_Wait* LateOf = nullptr;
    int64_t LateFrom = 0;
    bool LongestAckWaitSpent = false;  // a write before the first acknowledgement waited in vain
    bool LastAckWaitSilent = false;    // the last write's wait ran out with nothing come
    bool GraceOfUse = false;           // an acknowledgement came later than its allowance
    bool GraceInVain = false;          // a wait of as long again ran out with nothing come
    Boot_Frame::Ending AckEnding;  // how the last acknowledgement ended
    int AckEndingsAlike = 0;       // acknowledgements in a row that ended so
    // A wait ended without the answer of its own request: that answer may still come.
    bool AnswerOwed = true;
    bool ReplyBegun = false;
    const char* LastFailure = "";
    LinkTrace* Trace = nullptr;
    bool PortNoted = false;  // what the port says of itself is in the trace
    // The device's breath after a write's acknowledgement: what arrives at once may be lost.
    int64_t Breath = 0;
    int64_t AckTakenAt = 0;
    bool AfterWriteAck = false;      // the last exchange ended with a write's acknowledgement
    bool SentRightAfterAck = false;  // the last send followed such an acknowledgement at once
    bool LostRightAfterAck = false;  // a request sent so failed, and has not been answered since
    unsigned BreathNeeded = 0;       // of the last writes, those that went well only sent later
    int BreathWrites = 0;            // writes since the breath was last tried shorter
    bool TryingShorter = false;      // this write is given half the breath, to see if it suffices
};
