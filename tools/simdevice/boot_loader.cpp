#include "boot_loader.h"

// The device reads and writes frames with code of its own, apart from the updater's, so that a fault
// in the updater's frame code cannot hide behind the same fault here.

namespace {

constexpr char Digits[] = "0123456789ABCDEF";

int Hex_Value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads `width` upper-case hex digits at `at`; false when any is not one.
bool Parse_Hex(const std::string& text, size_t at, size_t width, uint32_t& value)
{
    if (at + width > text.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + width; ++i) {
        int digit = Hex_Value(text[i]);
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return true;
}

std::string Ack(const char* command, bool ok)
{
    return std::string(command) + (ok ? ":O.K.\r" : ":ERR!\r");
}

}  // namespace

bool Boot_Loader::StartLog(const std::string& path)
{
    Log.close();
    Log.open(path, std::ios::app);
    return Log.good();
}

Boot_Loader::Answer Boot_Loader::Handle(const std::string& frame, bool corruptWrite)
{
    ++Count.Requests;
    uint32_t selector, address, command, length;
    if (!Parse_Hex(frame, 0, 2, selector) || !Parse_Hex(frame, 2, 6, address) || !Parse_Hex(frame, 8, 2, command)
        || !Parse_Hex(frame, 10, 4, length)) {
        ++Count.Refused;
        return {Ack("??", false), false};
    }
    if (Log.is_open())
        Log << frame.substr(0, 14) << '\n' << std::flush;
    switch (command) {
    case 0x02: return Write(static_cast<int>(selector), address, length, frame, corruptWrite);
    case 0x03: return Read(static_cast<int>(selector), address, length);
    case 0x04: return Erase(static_cast<int>(selector));
    default: ++Count.Refused; return {Ack("??", false), false};
    }
}

Boot_Loader::Answer Boot_Loader::Write(int selector, uint32_t address, uint32_t length, const std::string& frame,
                                       bool corrupt)
{
    std::string data;
    uint32_t checksum = 0;
    bool good = frame.size() == 14 + 2 * static_cast<size_t>(length) + 2 && Memory.InRange(selector, address, length);
    for (uint32_t i = 0; good && i < length; ++i) {
        uint32_t byte = 0;
        good = Parse_Hex(frame, 14 + 2 * i, 2, byte);
        data += static_cast<char>(byte);
        checksum ^= byte;
    }
    uint32_t sent;
    good = good && Parse_Hex(frame, 14 + 2 * static_cast<size_t>(length), 2, sent) && sent == checksum;
    if (!good) {
        ++Count.Refused;
        return {Ack("02", false), false};
    }
    ++Count.Writes;
    if (corrupt && length > 0)
        data[0] = static_cast<char>(data[0] ^ 0x5A);
    std::copy(data.begin(), data.end(), Memory.Memory(selector)->begin() + address);
    return {Ack("02", true), false};
}

Boot_Loader::Answer Boot_Loader::Read(int selector, uint32_t address, uint32_t length)
{
    if (!Memory.InRange(selector, address, length)) {
        ++Count.Refused;
        return {Ack("03", false), false};
    }
    ++Count.Reads;
    std::string reply;
    uint8_t checksum = 0;
    const uint8_t* bytes = Memory.Memory(selector)->data() + address;
    for (uint32_t i = 0; i < length; ++i) {
        reply += Digits[bytes[i] >> 4];
        reply += Digits[bytes[i] & 0x0F];
        checksum ^= bytes[i];
    }
    reply += Digits[checksum >> 4];
    reply += Digits[checksum & 0x0F];
    return {reply, true};
}

Boot_Loader::Answer Boot_Loader::Erase(int selector)
{
    if (!Memory.Memory(selector)) {
        ++Count.Refused;
        return {Ack("04", false), false};
    }
    ++Count.Erases;
    Memory.Erase(selector);
    return {Ack("04", true), false};
}
