#pragma once

// The simulated device's receiver: request frames from the bytes that reach it.

#include "device_behaviour.h"

#include <cstdint>
#include <optional>
#include <string>

// The device's receiver: turns the bytes that reach it, each at its arrival time on the wire, into
// request frames (the text before a carriage return), and loses what the device cannot take. Times
// are in whatever unit the caller counts in, as long as it is one unit throughout.
class Request_Intake {
public:
    struct Request {
        std::string Text;     // without the carriage return
        int64_t Complete = 0; // when the carriage return arrived
    };

    void SetBusyMode(Busy_Mode mode) { Mode = mode; }
    // The device works or sends until then: bytes before it fall under the busy mode.
    void BusyUntil(int64_t until) { Busy = until; }
    // The device takes nothing before then (a reset, a quiet spell): a request that any of its
    // bytes reach in that time is lost whole.
    void DeafUntil(int64_t until) { Deaf = until; }
    // Bytes that arrive before then are lost one by one (the device programs its flash); the rest
    // of a frame reaches the parser.
    void LoseBytesUntil(int64_t until) { Overrun = until; }

    // Takes one byte; returns the request it completes, if any.
    std::optional<Request> Take(char byte, int64_t at);

private:
    static constexpr size_t FrameLimit = 4096;  // text without a carriage return is dropped beyond this

    Busy_Mode Mode = Busy_Mode::Queue;
    int64_t Busy = 0;
    int64_t Deaf = 0;
    int64_t Overrun = 0;
    std::string Partial;
    bool Losing = false;  // the request in progress is lost up to its carriage return
};
