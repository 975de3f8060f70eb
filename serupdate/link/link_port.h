#pragma once

// The port interface that the link reads and writes through.

#include <cstdint>
#include <string>

// What the boot loader link needs of a serial port and a clock. The link decides only from what
// these calls return, so a simulated device and a simulated clock can stand behind them and run a
// whole transfer, every fault included, without real time passing. Port failures raise Port_Error.
class LinkPort {
public:
    virtual ~LinkPort() = default;

    virtual bool IsOpen() const = 0;
    // Drops what has been received and not read, and what waits to be sent.
    virtual void Purge() = 0;
    // Sends the bytes; the number written, or -1 when they did not all go out in time.
    virtual int Write(const char* data, int count) = 0;
    // Takes at most count of the bytes already received, without waiting.
    virtual int Read(char* buffer, int count) = 0;
    virtual int InQueueCount() = 0;
    // Waits up to timeoutUs for received bytes; true when some are waiting. May return false
    // early when the caller is woken (a cancel request): the caller asks its cancel test then.
    virtual bool WaitInput(int64_t timeoutUs) = 0;
    // Lets time pass without looking at the port (cut short like WaitInput).
    virtual void Sleep(int64_t microseconds) = 0;
    virtual int64_t NowUs() = 0;
    // The time one character takes on the line.
    virtual int64_t CharUs() const = 0;
    // What the port has to say for the trace once it is open (how its adapter delivers what it
    // receives); empty: nothing.
    virtual std::string Note() const { return {}; }
};
