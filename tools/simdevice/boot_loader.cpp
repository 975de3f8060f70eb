/*
 * Carries out one request frame at a time on the simulated memories and builds the text sent back.
 * The request handler parses the 14-digit head, logs it if a log is open, holds it against the
 * allowed requests when strict, and dispatches on the command number. Writes, reads and erases
 * check their arguments again, because odd requests reach them when strictness is off. Refusals
 * are counted where they are found and worded in one place. The record of written pages is filled
 * by writes and emptied by erases, restarts and new slow-page settings.
 */
#include "boot_loader.h"

#include <algorithm>

// The device reads and writes frames with code of its own, apart from the updater's, so that a fault
// in the updater's frame code cannot hide behind the same fault here.

namespace {

constexpr char Digits[] = "0123456789ABCDEF";

// Lower-case letters give -1 too, so a frame that uses them is refused.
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
        // Each digit moves the earlier ones up four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return true;
}

// One range of a memory that strict modes let requests address; Last is still inside it.
struct Area {
    int Selector;
    uint32_t First;
    uint32_t Last;
};
// The memory map as the updater addresses it.
constexpr Area Areas[] = {
    {0, 0x4000, 0x23FFF}, {0, 0x24000, 0x27FFF}, {0, 0x28000, 0x3BFFF}, {0, 0x3F000, 0x3F07F},
    {1, 0x0000, 0xFFFF},  {1, 0x10000, 0x1FFFF},
};

// The requests the updater is meant to send: reads and writes of one 128-byte block at an area's
// first address plus a multiple of 128, the erase of external memory and the 57-byte test read of
// external memory at 0; each exactly as long as its kind.
bool Specified(const std::string& frame, uint32_t selector, uint32_t address, uint32_t command, uint32_t length)
{
    if (command == 0x04)
        return frame.size() == 14 && selector == 1 && address == 0 && length == 0;
    if (command == 0x03 && selector == 1 && address == 0 && length == 57)
        return frame.size() == 14;
    // A write frame has 14 head digits, 256 data digits and 2 checksum digits, 272 in all; a read
    // is the head alone.
    if ((command != 0x02 && command != 0x03) || length != 128 || frame.size() != (command == 0x02 ? 14 + 2 * 128 + 2 : 14))
        return false;
    // The whole block must fit in one area: of the area at 0x3F000 only its first address passes,
    // as 0x3F000 + 127 is exactly 0x3F07F.
    for (const Area& area : Areas)
        if (static_cast<uint32_t>(area.Selector) == selector && address >= area.First && address + 127 <= area.Last
            && (address - area.First) % 128 == 0)
            return true;
    return false;
}

}  // namespace

std::string Boot_Loader::Ack(const char* command, bool ok) const
{
    return std::string(command) + (ok ? ":O.K." : ":ERR!") + Ack_End_Bytes(AckEnd);
}

bool Boot_Loader::StartLog(const std::string& path)
{
    // Opening a stream that is already open fails, so an earlier log is closed first.
    Log.close();
    Log.open(path, std::ios::app);
    return Log.good();
}

void Boot_Loader::SetSlowPages(int64_t extraUs, uint32_t pageBytes)
{
    SlowPageUs = extraUs;
    // PageTime divides by this, so zero is replaced.
    PageBytes = pageBytes > 0 ? pageBytes : 1024;
    // Page numbers recorded with the old size would stand for other addresses now.
    Erased.clear();
}

void Boot_Loader::Blank(int selector)
{
    Memory.Erase(selector);
    // Only this memory's pages are forgotten, so the next write into each of them is slow again.
    std::erase_if(Erased, [selector](const std::pair<int, uint32_t>& page) { return page.first == selector; });
}

Boot_Loader::Answer Boot_Loader::Handle(const std::string& frame, bool corruptWrite)
{
    // Counted before parsing, so refused frames are among the requests.
    ++Count.Requests;
    uint32_t selector, address, command, length;
    if (!Parse_Hex(frame, 0, 2, selector) || !Parse_Hex(frame, 2, 6, address) || !Parse_Hex(frame, 8, 2, command)
        || !Parse_Hex(frame, 10, 4, length)) {
        ++Count.Refused;
        return Refuse({Ack("??", false), false});
    }
    if (Log.is_open())
        Log << frame.substr(0, 14) << '\n' << std::flush;
    if (Strict != Strictness::Off && !Specified(frame, selector, address, command, length)) {
        ++Count.Refused;
        // Strictness is not Off here, so the empty lenient answer is never the one returned.
        return Refuse({});
    }
    switch (command) {
    case 0x02: return Write(static_cast<int>(selector), address, length, frame, corruptWrite);
    case 0x03: return Read(static_cast<int>(selector), address, length);
    case 0x04: return Erase(static_cast<int>(selector));
    default: ++Count.Refused; return Refuse({Ack("??", false), false});
    }
}

// Chooses the wording of a refusal; `lenient` is what a device with strictness off would say.
// Callers count the refusal themselves.
Boot_Loader::Answer Boot_Loader::Refuse(Answer lenient)
{
    switch (Strict) {
    case Strictness::Off: return lenient;
    case Strictness::Err: return {std::string("ERR.") + Ack_End_Bytes(AckEnd), false};
    case Strictness::Silent: break;
    }
    Answer nothing;
    nothing.Silent = true;
    return nothing;
}

int64_t Boot_Loader::PageTime(int selector, uint32_t address, uint32_t length)
{
    if (SlowPageUs <= 0 || length == 0)
        return 0;
    bool fresh = false;
    // The insert stands before `|| fresh` so that every touched page is recorded. With 1024-byte
    // pages, 128 bytes at 0x43C0 touch pages 16 and 17, yet the extra time is charged once.
    for (uint32_t page = address / PageBytes; page <= (address + length - 1) / PageBytes; ++page)
        fresh = Erased.insert({selector, page}).second || fresh;
    return fresh ? SlowPageUs : 0;
}

Boot_Loader::Answer Boot_Loader::Write(int selector, uint32_t address, uint32_t length, const std::string& frame,
                                       bool corrupt)
{
    std::string data;
    uint32_t checksum = 0;
    // Nothing is stored until size, range, digits and checksum have all passed, so a refused write
    // leaves the memory as it was.
    bool good = frame.size() == 14 + 2 * static_cast<size_t>(length) + 2 && Memory.InRange(selector, address, length);
    for (uint32_t i = 0; good && i < length; ++i) {
        uint32_t byte = 0;
        good = Parse_Hex(frame, 14 + 2 * i, 2, byte);
        data += static_cast<char>(byte);
        // The checksum is the XOR of the data bytes: 12 and 34 give 26.
        checksum ^= byte;
    }
    uint32_t sent;
    good = good && Parse_Hex(frame, 14 + 2 * static_cast<size_t>(length), 2, sent) && sent == checksum;
    if (!good) {
        ++Count.Refused;
        return Refuse({Ack("02", false), false});
    }
    ++Count.Writes;
    // Done after the checksum test, so the write is still acknowledged as good; 00 is stored as
    // 5A.
    if (corrupt && length > 0)
        data[0] = static_cast<char>(data[0] ^ 0x5A);
    std::copy(data.begin(), data.end(), Memory.Memory(selector)->begin() + address);
    Answer answer{Ack("02", true), false};
    answer.ExtraUs = PageTime(selector, address, length);
    answer.Written = true;
    return answer;
}

// A good read is answered with bare digits, without command or end bytes: 12 and 34 go out as
// "123426", the last pair being the checksum.
Boot_Loader::Answer Boot_Loader::Read(int selector, uint32_t address, uint32_t length)
{
    if (!Memory.InRange(selector, address, length)) {
        ++Count.Refused;
        return Refuse({Ack("03", false), false});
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
        return Refuse({Ack("04", false), false});
    }
    ++Count.Erases;
    Blank(selector);
    return {Ack("04", true), false};
}
