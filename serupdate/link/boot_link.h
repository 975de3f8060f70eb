#pragma once

#include "link/frames.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class LinkPort;
class LinkTrace;
class ECommError;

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
// An answer is never taken for a later request than its own. The device answers in turn, one
// request at a time, but any answer may be lost, cut, split or late by any amount. The link keeps
// an upper bound of the hex digits (and acknowledgements) that earlier requests may still send: the
// answers each request can bring, less the digits that have come since. While nothing is owed, the
// next answer can only be the next request's, and exchanges keep their speed. While something is
// owed, an answer is taken only when further reads of the block bring the same block each time (for a
// write: the block written, read back), as many times as it takes to outnumber the replies that the
// owed digits could make up. The reads take turns between 128 bytes and 129 (the byte before the
// block too), so that no reply can stand in for the next request's. Then at least one reply was
// genuine, and once a genuine reply has come nothing owed can follow it: the block is the device's,
// and nothing is owed any more.
//
// The waits adapt to the device: an acknowledgement or reply is awaited for its time on the wire
// plus an allowance for the device's own time: at first 300 ms, 300 ms more after each wait in
// which nothing came (up to the 11 s acknowledgement wait), and in step twice what the device took
// before its answer, coming back down by a quarter an exchange, never below 300 ms.
class BootLink {
public:
    static constexpr int64_t FirstAllowanceUs = 300000;
    static constexpr int64_t LongestWaitUs = 11000000;   // the acknowledgement wait
    // After a long outage more replies may be owed than is worth outnumbering; the link then waits
    // for them, and takes them as lost once the line has been silent this long.
    static constexpr int64_t OwedSilenceUs = 60000000;

    explicit BootLink(LinkPort& port) : Port(port) {}

    // Reads of 129 bytes (the block and the byte before it) confirm replies while answers are owed.
    // Off, for a device that answers only reads of 128 bytes: the confirming reads are of the block
    // alone, each after the line has stayed quiet for the longest wait (11 s).
    void SetWideReads(bool on) { WideReads = on; }
    // Asked before and after every wait; true ends the exchange at once with failure.
    void SetCancel(std::function<bool()> cancelled) { Cancelled = std::move(cancelled); }
    // Every frame sent, every reply's verdict and every byte thrown away go to the trace; null: none.
    void SetTrace(LinkTrace* trace) { Trace = trace; }

    void SendRequest(int selector, uint32_t address, int command, int count);
    void SendBlock(int selector, uint32_t address, int command, const uint8_t* data, int length);
    // True when the reply, taken after 10 ms without a new byte, holds "O.K." at bytes 3 to 6 and no
    // second answer. An erase is given the whole 11 s; a write its wire time and the allowance.
    // While answers are owed, the block written (erased) must also be read back twice.
    bool WaitAck();
    // True when a data reply of 258 or more bytes came within its wire time and the allowance,
    // decoded to a whole block and its
    // checksum matches; while answers are owed, only when a second reply to the same request
    // brings the same block.
    bool ReceiveBlock();
    // Brings the link in step now, when anything is owed: the identification block is read until
    // its replies agree (a few tries). True when it is in step (so also: the device answers).
    bool Resync();

    uint8_t Block[Boot_Frame::BlockSize] = {};
    int BlockLength = 0;
    PortTrouble Trouble() const { return LastTrouble; }
    // Whether any byte came during the last reply operation (a reply that failed, or a silent device).
    bool Answered() const { return ReplyBegun; }
    // Why the last reply operation failed, in a few words (for the trace); empty after success.
    const char* Failure() const { return LastFailure; }
    // Whether the last send went out.
    bool Sent() const { return !SendSkipped; }
    // Whether earlier requests may still send something.
    bool Owing() const { return OwedDigits > 0 || OwedAcks > 0; }
    int64_t AllowanceUs() const { return Allowance; }

private:
    struct Reply {
        bool Good = false;
        int Digits = 0;  // hex digits that came
    };

    void Send(const std::string& frame, int command, int answerDigits);
    void Transmit();
    bool ReadyToReceive();
    void Record(const ECommError& error);
    bool Fail(const char* why);
    Reply AwaitAck();
    Reply AwaitReply(int bytes, bool alone, uint8_t* into);
    bool Agree(const uint8_t* expected, int times, bool wideFirst);
    bool ConfirmWritten();
    bool WaitForOwed();
    bool AwaitQuietLine();
    // The last exchange is over: its answer may still owe what did not come.
    void Account(int expectedDigits, int cameDigits, bool ackOwed);
    void Settled();
    int DropWaiting(bool purge);
    void AwaitWireTime(int missingBytes, int64_t deadline);
    int64_t WireUs(int chars) const;
    void LearnPace();
    void Slower();

    LinkPort& Port;
    std::function<bool()> Cancelled = [] { return false; };
    PortTrouble LastTrouble = PortTrouble::None;
    bool WideReads = true;
    // Whatever used the port before may have one request outstanding: its answer may still come.
    int64_t OwedDigits = 2 * Boot_Frame::BlockSize + 2;
    int OwedAcks = 1;
    bool OwingAtSend = false;    // something was owed when the request in progress went out
    int64_t OwedAtSend = 0;      // the digits then owed
    int64_t LastHeardAt = 0;     // when owed digits last came while the link waited for them
    bool SendSkipped = false;
    std::string LastFrame;
    int LastCommand = 0;
    int LastAnswerDigits = 0;
    int LastSelector = 0;
    uint32_t LastAddress = 0;
    std::vector<uint8_t> LastData;  // the block of the write in progress
    int64_t SentAt = 0;
    int64_t Allowance = FirstAllowanceUs;
    bool ReplyBegun = false;
    const char* LastFailure = "";
    LinkTrace* Trace = nullptr;
};
