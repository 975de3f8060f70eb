/*
 * Models a serial wire on a pseudo-terminal purely by arithmetic on the times passed in; nothing
 * here sleeps or runs by itself. Send queues chunks, and Transmit works out from the current time
 * how many bytes have left the line. Those go straight to the terminal or, with an adapter set,
 * into it and out again through HandedOver. NextWake says when Transmit next has work, so the two
 * are meant to alternate. LineFree, the end of the last finished chunk, ties each chunk's start to
 * the one before.
 */
#include "serial_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr std::chrono::nanoseconds WireByteTime{86806};  // 10 bits at 115200 bit/s
constexpr std::chrono::microseconds Batch{500};           // paced bytes go out in batches this long

}  // namespace

Serial_Line::Serial_Line()
{
    Master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (Master < 0 || ::grantpt(Master) != 0 || ::unlockpt(Master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    SlavePath = ::ptsname(Master);
    KeepOpen = ::open(SlavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (KeepOpen < 0 || ::tcgetattr(KeepOpen, &t) != 0)
        throw std::runtime_error("cannot open " + SlavePath);
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, B115200);
    ::cfsetospeed(&t, B115200);
    ::tcsetattr(KeepOpen, TCSANOW, &t);
    ::fcntl(Master, F_SETFL, ::fcntl(Master, F_GETFL) | O_NONBLOCK);
}

Serial_Line::~Serial_Line()
{
    Vanish();
}

void Serial_Line::Vanish()
{
    if (Master >= 0)
        ::close(Master);
    if (KeepOpen >= 0)
        ::close(KeepOpen);
    // With Master at -1 the read and write loops end at once and Send queues nothing, so a second
    // call, as from the destructor, does no harm.
    Master = KeepOpen = -1;
    Output.clear();
    Filler = false;
    Adapter.reset();
    HandedOver.clear();
}

std::chrono::nanoseconds Serial_Line::ByteTime() const
{
    return Paced ? WireByteTime : std::chrono::nanoseconds{0};
}

std::vector<Serial_Line::Arrival> Serial_Line::Receive(Clock::time_point now)
{
    std::vector<Arrival> arrivals;
    char buffer[1024];
    ssize_t n;
    while (Master >= 0 && (n = ::read(Master, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            // Bytes queue behind each other even across calls: three read at time 0 arrive at
            // about 87, 174 and 260 µs, and one read at 100 µs then arrives at 347 µs.
            InputFree = std::max(now, InputFree) + ByteTime();
            arrivals.push_back({buffer[i], InputFree});
        }
    }
    return arrivals;
}

void Serial_Line::StopFiller()
{
    if (!Filler)
        return;
    Filler = false;
    // Cutting a begun piece to what was sent makes TransmitLine see it as finished, so LineFree
    // still counts its bytes and the next answer's gap starts after them.
    for (Chunk& chunk : Output)
        if (chunk.IsFiller)
            chunk.Bytes.resize(chunk.Sent);
    std::erase_if(Output, [](const Chunk& c) { return c.IsFiller && c.Bytes.empty(); });
}

void Serial_Line::DropPending()
{
    Filler = false;
    std::erase_if(Output, [](const Chunk& c) { return c.Sent == 0; });
    for (Chunk& chunk : Output)
        chunk.Bytes.resize(chunk.Sent);
}

void Serial_Line::Send(const std::string& bytes, Clock::time_point earliest, std::chrono::milliseconds gap)
{
    // The byte time is fixed here, so a later change of pacing leaves queued chunks as they were.
    if (Master >= 0)
        Output.push_back({bytes, earliest, gap, ByteTime(), std::nullopt, 0, false});
}

Serial_Line::Clock::time_point Serial_Line::StartOf(const Chunk& chunk) const
{
    return chunk.Start ? *chunk.Start : std::max(chunk.Earliest, LineFree + chunk.Gap);
}

void Serial_Line::Transmit(Clock::time_point now)
{
    WriteBlocked = false;
    TransmitLine(now);
    if (Adapter && !WriteBlocked)
        HandOver(now);
}

void Serial_Line::HandOver(Clock::time_point now)
{
    // New packets go behind what the terminal has not yet taken, which keeps the byte order.
    HandedOver += Adapter->HandOver(now);
    size_t written = 0;
    while (written < HandedOver.size() && Master >= 0) {
        const ssize_t n = ::write(Master, HandedOver.data() + written, HandedOver.size() - written);
        if (n < 0) {
            WriteBlocked = errno == EAGAIN;
            break;
        }
        written += static_cast<size_t>(n);
    }
    HandedOver.erase(0, written);
}

// Through an adapter, bytes that leave the line reach its chip at their wire time; without one,
// the terminal.
bool Serial_Line::Put(const char* bytes, size_t count, size_t& written)
{
    written = 0;
    if (!Adapter) {
        const ssize_t n = ::write(Master, bytes, count);
        if (n < 0) {
            WriteBlocked = errno == EAGAIN;
            return false;
        }
        written = static_cast<size_t>(n);
        return true;
    }
    written = count;
    return true;
}

void Serial_Line::TransmitLine(Clock::time_point now)
{
    while (Master >= 0) {
        if (Output.empty()) {
            if (!Filler)
                return;
            // Filler always runs at wire speed, so that it never floods the updater.
            Output.push_back({std::string(64, 'Z'), now, std::chrono::milliseconds{0}, WireByteTime, std::nullopt, 0, true});
        }
        Chunk& chunk = Output.front();
        Clock::time_point start = StartOf(chunk);
        if (now < start)
            return;
        chunk.Start = start;
        size_t due = chunk.Bytes.size();
        // Only whole bytes count: 500 µs after the start, 500000 / 86806 gives 5.
        if (chunk.ByteTime.count() > 0)
            due = std::min<size_t>(due, static_cast<size_t>((now - start) / chunk.ByteTime));
        if (due > chunk.Sent) {
            // Put takes everything when there is an adapter, so Sent moves past these bytes and
            // none is given to it twice.
            if (Adapter)
                for (size_t i = chunk.Sent; i < due; ++i)
                    Adapter->Take(chunk.Bytes[i], start + chunk.ByteTime * static_cast<long>(i + 1));
            size_t written = 0;
            if (!Put(chunk.Bytes.data() + chunk.Sent, due - chunk.Sent, written))
                return;
            chunk.Sent += written;
        }
        if (chunk.Sent < chunk.Bytes.size())
            return;
        // Counted from the start, not from now, so a late call does not stretch the line's timing.
        LineFree = start + chunk.ByteTime * static_cast<long>(chunk.Bytes.size());
        Output.pop_front();
    }
}

std::optional<Serial_Line::Clock::time_point> Serial_Line::NextWake(Clock::time_point now)
{
    // When the terminal is full no time helps; Blocked() tells this apart from having nothing to
    // send.
    if (Master < 0 || WriteBlocked)
        return std::nullopt;
    std::optional<Clock::time_point> packet = Adapter ? Adapter->NextPacket() : std::nullopt;
    auto sooner = [&packet](Clock::time_point t) { return packet ? std::min(*packet, t) : t; };
    if (Output.empty())
        return Filler ? std::optional(now) : packet;
    const Chunk& chunk = Output.front();
    Clock::time_point start = StartOf(chunk);
    if (!chunk.Start)
        return sooner(start);
    Clock::time_point next = start + chunk.ByteTime * static_cast<long>(chunk.Sent + 1);
    // With 5 bytes sent at 500 µs the sixth is due at 521 µs, but waking at 1000 µs sends six
    // together.
    return sooner(std::max(next, now + Batch));
}
