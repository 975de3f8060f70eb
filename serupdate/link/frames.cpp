#include "link/frames.h"

#include <cstdio>

namespace Boot_Frame {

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

void Append_Byte(std::string& frame, uint8_t value)
{
    frame += Digits[value >> 4];
    frame += Digits[value & 0x0F];
}

}  // namespace

std::string Request(int selector, uint32_t address, int command, int count)
{
    // The masks hold the fields to 14 digits in total, so the text and its terminator fit.
    char head[16];
    std::snprintf(head, sizeof head, "%02X%06X%02X%04X", static_cast<unsigned>(selector) & 0xFFu,
                  address & 0xFFFFFFu, static_cast<unsigned>(command) & 0xFFu, static_cast<unsigned>(count) & 0xFFFFu);
    return std::string(head) + '\r';
}

std::string Block(int selector, uint32_t address, int command, const uint8_t* data, int length)
{
    std::string frame = Request(selector, address, command, length);
    frame.pop_back();
    // 14 header digits, 2 checksum digits and the carriage return make 17; 128 data bytes give 273
    // characters.
    frame.reserve(17 + 2 * static_cast<size_t>(length));
    uint8_t checksum = 0;
    for (int i = 0; i < length; ++i) {
        Append_Byte(frame, data[i]);
        checksum ^= data[i];
    }
    Append_Byte(frame, checksum);
    frame += '\r';
    return frame;
}

bool Ack_Is_Ok(const char* reply, int length)
{
    return length >= 7 && reply[3] == 'O' && reply[4] == '.' && reply[5] == 'K' && reply[6] == '.';
}

bool Holds_Further_Answer(const char* reply, int length)
{
    auto line_end = [](char c) { return c == '\r' || c == '\n'; };
    int i = 7;
    while (i < length && !line_end(reply[i]))
        ++i;
    while (i < length && line_end(reply[i]))
        ++i;
    return i < length;
}

Ending Ending_Of(const char* reply, int length)
{
    auto line_end = [](char c) { return c == '\r' || c == '\n'; };
    int body = length;
    while (body > 0 && line_end(reply[body - 1]))
        --body;
    Ending ending;
    ending.LineEnd.assign(reply + body, reply + length);
    ending.Length = length;
    ending.Regular = body > 0;
    for (int i = 0; i < body; ++i)
        ending.Regular = ending.Regular && !line_end(reply[i]);
    return ending;
}

bool Ends_Alike(const Ending& a, const Ending& b)
{
    return a.Regular && b.Regular && a.LineEnd == b.LineEnd && (!a.LineEnd.empty() || a.Length == b.Length);
}

bool Is_Refusal(const char* reply, int length)
{
    return length >= 4 && reply[0] == 'E' && reply[1] == 'R' && reply[2] == 'R' && reply[3] == '.';
}

Decoded Decode_Reply(const char* reply, int length, uint8_t* block, int capacity)
{
    Decoded result;
    if (length < 2)
        return result;
    uint8_t running = 0;
    int count = 0;
    int high = -1;
    for (int i = 0; i < length - 2; ++i) {
        int value = Hex_Value(reply[i]);
        // A skipped character does not break a pair: "1 2" still gives 0x12.
        if (value < 0)
            continue;
        if (high < 0) {
            high = value;
            continue;
        }
        uint8_t byte = static_cast<uint8_t>(high << 4 | value);
        high = -1;
        if (count < capacity)
            block[count] = byte;
        // Counting goes on past capacity so that an overlong reply fails below instead of passing
        // cut short.
        ++count;
        running ^= byte;
    }
    int sumHigh = Hex_Value(reply[length - 2]);
    int sumLow = Hex_Value(reply[length - 1]);
    result.Length = count < capacity ? count : capacity;
    // Data "1234" needs "26" after it, as 0x12 ^ 0x34 is 0x26.
    result.Good = sumHigh >= 0 && sumLow >= 0 && (sumHigh << 4 | sumLow) == running && count <= capacity;
    return result;
}

}  // namespace Boot_Frame
