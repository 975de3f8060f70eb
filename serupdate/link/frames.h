#pragma once

// Building and reading the boot loader's frames.

#include <cstdint>
#include <string>

// Frames of the boot loader link: ASCII hexadecimal text, upper case, most significant digit
// first, each field zero-padded to its width, ended by a carriage return.
namespace Boot_Frame {

inline constexpr int BlockSize = 128;
// The test request reads this many bytes of external memory at 0: an answer no block read can have.
inline constexpr int MarkerLength = 57;
inline constexpr int CommandWrite = 0x02;
inline constexpr int CommandRead = 0x03;
inline constexpr int CommandErase = 0x04;
inline constexpr int SelectorProgram = 0;
inline constexpr int SelectorExternal = 1;
// The identification block: its first four bytes, big-endian, are the device identifier.
inline constexpr uint32_t IdentificationAddress = 0x3F000;

// selector (2 digits), address (6), command (2), byte count (4), CR: 15 bytes.
std::string Request(int selector, uint32_t address, int command, int count);
// The request with count = length, then the data bytes (2 digits each), their XOR, CR: 17 + 2n bytes.
std::string Block(int selector, uint32_t address, int command, const uint8_t* data, int length);

// An acknowledgement succeeds when its bytes 3 to 6 read "O.K."; nothing else of it is examined.
bool Ack_Is_Ok(const char* reply, int length);

// Whether more than one answer stands in an acknowledgement: after the line end that follows
// "O.K." come bytes other than line ends.
bool Holds_Further_Answer(const char* reply, int length);

// How an answer ends: the line-end bytes (CR, LF) after its last other byte, and its length. An
// answer with a line end inside it has no regular ending.
struct Ending {
    std::string LineEnd;
    int Length = 0;
    bool Regular = false;
};
Ending Ending_Of(const char* reply, int length);
// Whether two answers end alike: both regular, with the same line end, or with none and of one length.
bool Ends_Alike(const Ending& a, const Ending& b);

// Whether the answer begins with the device's refusal, "ERR.".
bool Is_Refusal(const char* reply, int length);

struct Decoded {
    bool Good = false;  // the checksum field is two hex digits equal to the XOR of the data
    int Length = 0;     // data bytes stored in the block
};

// Decodes a data reply into block (capacity bytes): every byte before the last two that is not an
// upper-case hex digit is skipped, digits pair into bytes, an unpaired last digit is ignored, and
// the last two bytes are the checksum. A reply with more data than the block holds is not good.
Decoded Decode_Reply(const char* reply, int length, uint8_t* block, int capacity);

}  // namespace Boot_Frame
