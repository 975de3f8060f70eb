#include "link/terminal_link_port.h"

#include "link/wake_event.h"
#include "serial/terminal_port.h"

#include <chrono>

bool Terminal_Link_Port::IsOpen() const
{
    return Port.IsOpen();
}

void Terminal_Link_Port::Purge()
{
    Port.Purge();
}

int Terminal_Link_Port::Write(const char* data, int count)
{
    const int sent = Port.Write(data, count);
    return sent < count ? -1 : sent;
}

int Terminal_Link_Port::Read(char* buffer, int count)
{
    return Port.Read(buffer, count);
}

int Terminal_Link_Port::InQueueCount()
{
    return Port.InQueueCount();
}

bool Terminal_Link_Port::WaitInput(int64_t timeoutUs)
{
    // The port waits in whole milliseconds: round up, so that a wait never ends before its time.
    const int64_t ms = timeoutUs <= 0 ? 0 : (timeoutUs + 999) / 1000;
    return Port.WaitInput(static_cast<int>(ms > 1 << 30 ? 1 << 30 : ms), WakeFd);
}

void Terminal_Link_Port::Sleep(int64_t microseconds)
{
    if (microseconds > 0)
        Sleep_Unless_Woken(WakeFd, static_cast<long>(microseconds));
}

int64_t Terminal_Link_Port::NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string Terminal_Link_Port::Note() const
{
    return Port.LatencyNote().empty() ? std::string() : "port: " + Port.LatencyNote();
}

// Rounded up: a wait for the rest of a reply must not end a few bytes short of it.
int64_t Terminal_Link_Port::CharUs() const
{
    const int64_t rate = Bit_Rate(Port.LineSettings().BaudRate);
    return (int64_t{10} * 1000000 + rate - 1) / rate;
}
