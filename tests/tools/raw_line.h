#pragma once

// Raw frames for the simulated devices, built here and not by the updater's frame code, and the
// updater's end of the device's pseudo-terminal: frames go out as given, and what comes back is
// taken byte for byte with the time it was read.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace Raw {

using Clock = std::chrono::steady_clock;

inline std::string Hex(uint32_t value, int width)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text(static_cast<size_t>(width), '0');
    for (int i = width - 1; i >= 0; --i, value >>= 4)
        text[static_cast<size_t>(i)] = Digits[value & 0xF];
    return text;
}

inline std::string Request(int selector, uint32_t address, int command, uint32_t count)
{
    return Hex(static_cast<uint32_t>(selector), 2) + Hex(address, 6) + Hex(static_cast<uint32_t>(command), 2)
           + Hex(count, 4) + "\r";
}

inline std::string Read(int selector, uint32_t address, uint32_t count = 128)
{
    return Request(selector, address, 0x03, count);
}

// The data and its checksum as hex digits: a data reply, or the tail of a write frame.
inline std::string Data(const std::vector<uint8_t>& bytes)
{
    std::string text;
    uint8_t checksum = 0;
    for (uint8_t byte : bytes) {
        text += Hex(byte, 2);
        checksum ^= byte;
    }
    return text + Hex(checksum, 2);
}

inline std::string Write(int selector, uint32_t address, const std::vector<uint8_t>& bytes)
{
    std::string frame = Request(selector, address, 0x02, static_cast<uint32_t>(bytes.size()));
    frame.pop_back();
    return frame + Data(bytes) + "\r";
}

// The program area as the tests lay it out: block n holds Block(n).
constexpr uint32_t Area = 0x4000;
inline const std::string Ok_Ack = "02:O.K.\r";
inline const std::string Refusal = "ERR.\r";  // a strict device's answer to what it does not serve

inline std::vector<uint8_t> Block(int n)
{
    std::vector<uint8_t> bytes(128);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(n * 29 + i * 13 + 5);
    return bytes;
}

inline std::string Read_Block(int n)
{
    return Read(0, Area + 128 * static_cast<uint32_t>(n));
}

inline std::string Reply_Of(int n)
{
    return Data(Block(n));
}

// Block(n) written at an address of program memory.
inline std::string Write_Block(uint32_t address, int n)
{
    return Write(0, address, Block(n));
}

class Line {
public:
    explicit Line(const std::string& path)
    {
        Fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios t{};
        if (Fd < 0 || ::tcgetattr(Fd, &t) != 0)
            throw std::runtime_error("cannot open " + path);
        ::cfmakeraw(&t);
        ::tcsetattr(Fd, TCSANOW, &t);
    }
    ~Line() { ::close(Fd); }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    // Sends the bytes at once; returns the time just before they went out.
    Clock::time_point Send(const std::string& bytes)
    {
        const Clock::time_point at = Clock::now();
        for (size_t sent = 0; sent < bytes.size();) {
            ssize_t n = ::write(Fd, bytes.data() + sent, bytes.size() - sent);
            if (n > 0) {
                sent += static_cast<size_t>(n);
            } else if (n < 0 && errno == EAGAIN) {
                pollfd p{Fd, POLLOUT, 0};
                ::poll(&p, 1, 1000);
            } else {
                throw std::runtime_error("cannot write to the device");
            }
        }
        return at;
    }

    struct Piece {
        std::string Bytes;
        Clock::time_point First{};  // when its first byte was read
        Clock::time_point Last{};   // when its last byte was read
    };
    // Whether `count` bytes have come, waiting for them at most `within`; they stay to be taken.
    bool Await(size_t count, std::chrono::milliseconds within)
    {
        const Clock::time_point deadline = Clock::now() + within;
        while (Pending.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd p{Fd, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
                break;
            char buffer[1024];
            const ssize_t n = ::read(Fd, buffer, sizeof buffer);
            const Clock::time_point now = Clock::now();
            for (ssize_t i = 0; i < n; ++i)
                Pending.push_back({buffer[i], now});
        }
        return Pending.size() >= count;
    }

    // The next `count` bytes that come, waiting for them at most `within`; fewer when they do
    // not come in that time.
    Piece Next(size_t count, std::chrono::milliseconds within = std::chrono::seconds(15))
    {
        Await(count, within);
        Piece piece;
        const size_t taken = std::min(count, Pending.size());
        for (size_t i = 0; i < taken; ++i)
            piece.Bytes += Pending[i].Byte;
        if (taken > 0) {
            piece.First = Pending.front().At;
            piece.Last = Pending[taken - 1].At;
        }
        Pending.erase(Pending.begin(), Pending.begin() + static_cast<long>(taken));
        return piece;
    }

private:
    struct Byte_At {
        char Byte;
        Clock::time_point At;
    };
    int Fd = -1;
    std::vector<Byte_At> Pending;
};

}  // namespace Raw
