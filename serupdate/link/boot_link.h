#pragma once

#include "link/frames.h"

#include <cstdint>
#include <functional>
#include <string>

class LinkTrace;
class TComm;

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
//
// An answer is never taken for a later request than its own. After an exchange that failed (or was
// cancelled) the device may still owe answers; until that is settled, the next request waits for the
// line to be quiet before it goes out, and its reply counts only when the line stays quiet after it
// for as long as a further answer would need to begin: about 128 ms, or the whole acknowledgement
// wait (11 s) when a request of the same kind got no answer at all, since the device may answer
// requests in turn, each of them late. Exchanges after successful ones keep their speed.
class BootLink {
public:
    explicit BootLink(TComm& port) : Port(port) {}

    // Asked before and after every wait; true ends the exchange at once with failure. A wait also
    // watches wakeFd (if not -1), so that raising it cuts the wait short; without one, a cancel
    // request is seen when the wait in progress ends.
    void SetCancel(std::function<bool()> cancelled, int wakeFd = -1)
    {
        Cancelled = std::move(cancelled);
        WakeFd = wakeFd;
    }
    // Every frame sent, every reply's verdict and every byte thrown away go to the trace; null: none.
    void SetTrace(LinkTrace* trace) { Trace = trace; }

    void SendRequest(int selector, uint32_t address, int command, int count);
    void SendBlock(int selector, uint32_t address, int command, const uint8_t* data, int length);
    // True when the reply, taken after 10 ms without a new byte, holds "O.K." at bytes 3 to 6.
    // Fails when nothing has come within about 11 s, or when the reply has not ended by then.
    bool WaitAck();
    // True when 258 or more bytes came within about 0.5 s and their checksum matches.
    bool ReceiveBlock();

    uint8_t Block[Boot_Frame::BlockSize] = {};
    int BlockLength = 0;
    PortTrouble Trouble() const { return LastTrouble; }
    // Whether any byte came during the last reply operation (a reply that failed, or a silent device).
    bool Answered() const { return ReplyBegun; }
    // Why the last reply operation failed, in a few words (for the trace); empty after success.
    const char* Failure() const { return LastFailure; }

private:
    void Send(const std::string& frame);
    bool ReadyToReceive();
    void Record(const class ECommError& error);
    void AwaitWireTime(int missingBytes, int64_t leftMs);

    int DiscardWaiting();  // returns the number of bytes dropped
    // Reads and drops input until the line has been quiet for QuietMs(), within a bound.
    void Drain();
    // The last step of every reply operation: whether a reply that arrived may be taken.
    bool Settle(bool good);
    bool Fail(const char* why);
    // Long enough for the device to begin any answer it still owes: one reply on the wire, the
    // device's own time, and a margin.
    int QuietMs() const;

    TComm& Port;
    std::function<bool()> Cancelled = [] { return false; };
    int WakeFd = -1;
    PortTrouble LastTrouble = PortTrouble::None;
    bool Unsettled = false;  // an exchange failed since the device last owed nothing
    // The kind of answer the reply operation in progress waits for. An acknowledgement and a data
    // reply cannot be taken for each other, so an owed answer only matters to its own kind.
    enum AnswerKind { Acknowledgement, DataReply };
    AnswerKind Expected = Acknowledgement;
    bool Owed[2] = {false, false};  // a request of this kind got no byte of its answer (it may come late)
    bool ReplyBegun = false;
    const char* LastFailure = "";
    LinkTrace* Trace = nullptr;
};
