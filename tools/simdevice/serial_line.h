#pragma once

// The simulated device's end of the serial line, at wire speed.

#include "adapter_packets.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// The device's end of the serial line: the master of a pseudo-terminal in raw mode. It models the
// wire at 115200 bit/s (ten bit times a byte) in both directions unless pacing is off: each byte
// the updater sends counts as received when it would have arrived, and answers go out byte by byte
// at wire speed.
class Serial_Line {
public:
    using Clock = std::chrono::steady_clock;

    Serial_Line();  // throws std::runtime_error when no pseudo-terminal can be had
    ~Serial_Line();
    Serial_Line(const Serial_Line&) = delete;
    Serial_Line& operator=(const Serial_Line&) = delete;

    const std::string& Path() const { return SlavePath; }
    int Handle() const { return Master; }
    bool Present() const { return Master >= 0; }
    // Closes the pseudo-terminal: the updater's port sees a hang-up.
    void Vanish();
    void SetPaced(bool paced) { Paced = paced; }
    // An FTDI-like USB adapter between the line and the computer (see adapter_packets.h); none:
    // what the device sends reaches the computer as it leaves the line.
    void SetAdapter(std::optional<Adapter_Packets> adapter) { Adapter = std::move(adapter); }

    struct Arrival {
        char Byte;
        Clock::time_point At;  // when its last bit would have arrived on the wire
    };
    // Takes what the updater has sent, each byte with its arrival time.
    std::vector<Arrival> Receive(Clock::time_point now);
    // Time of one byte on the wire; zero when pacing is off.
    std::chrono::nanoseconds ByteTime() const;

    // Sends bytes no earlier than `earliest` and after `gap` of quiet on the line.
    void Send(const std::string& bytes, Clock::time_point earliest, std::chrono::milliseconds gap);
    // Keeps the line busy with filler after the queued answers, until the next request.
    void SendFillerForever() { Filler = true; }
    // Ends the filler at once: the piece on the line stops where it is.
    void StopFiller();
    // Drops every answer not yet sent and the filler; the piece on the line stops where it is.
    void DropPending();
    void Transmit(Clock::time_point now);
    std::optional<Clock::time_point> NextWake(Clock::time_point now);
    bool Blocked() const { return WriteBlocked; }

private:
    struct Chunk {
        std::string Bytes;
        Clock::time_point Earliest;
        std::chrono::milliseconds Gap;
        std::chrono::nanoseconds ByteTime;
        std::optional<Clock::time_point> Start;
        size_t Sent = 0;
        bool IsFiller = false;
    };
    Clock::time_point StartOf(const Chunk& chunk) const;
    void TransmitLine(Clock::time_point now);
    // Writes bytes that have left the line towards the computer; false when the terminal is full.
    bool Put(const char* bytes, size_t count, size_t& written);
    void HandOver(Clock::time_point now);

    int Master = -1;
    int KeepOpen = -1;  // our own slave handle, so that the line lives while no updater has it open
    std::string SlavePath;
    bool Paced = true;
    Clock::time_point InputFree{};
    Clock::time_point LineFree{};
    std::deque<Chunk> Output;
    bool Filler = false;
    bool WriteBlocked = false;
    std::optional<Adapter_Packets> Adapter;
    std::string HandedOver;  // what the adapter has handed over and the terminal has not yet taken
};
