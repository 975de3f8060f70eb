#pragma once

// An FTDI-like USB serial adapter's packets and latency timer between the device and the computer.

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

// An FTDI-like USB serial adapter between the device's line and the computer. What the device
// sends is held in the chip until a packet of 62 bytes is full or the latency timer runs out, then
// handed over in one piece; the timer runs from the last packet sent (the chip sends one each time
// it runs out, empty or not). The timer is what the driver has set: 16 ms by default, 1 ms in the
// driver's low-latency mode; where a file is given (the adapter's latency_timer as the system
// shows it), the timer is read from there, so that a driver's change reaches the chip.
class Adapter_Packets {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t PacketBytes = 62;

    explicit Adapter_Packets(std::chrono::microseconds timer, std::string timerFile = {});

    // A byte that has reached the chip from the line at `at` (in order of arrival).
    void Take(char byte, Clock::time_point at);
    // The bytes handed over to the computer by `now`, in order.
    std::string HandOver(Clock::time_point now);
    // When the next packet goes, if any byte waits.
    std::optional<Clock::time_point> NextPacket();
    std::chrono::microseconds Timer();

private:
    struct Held {
        char Byte;
        Clock::time_point At;
    };
    Clock::time_point PacketTime();

    std::chrono::microseconds Configured;
    std::string TimerFile;
    Clock::time_point FileReadAt{};
    std::deque<Held> Waiting;
    Clock::time_point LastPacket{};
};
