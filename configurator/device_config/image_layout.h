#pragma once

// Where the values lie in the two configuration images and how they are numbered there.

#include <cstdint>

// The long image "bank_K.bin" of the Ethernet model; numbers are unsigned little-endian.
namespace LongImage {
inline constexpr int Size = 2048;
inline constexpr int Address = 40;          // four octets
inline constexpr int Subnet_Mask = 44;      // four octets
inline constexpr int Gateway = 48;          // four octets, FF FF FF FF when no gateway is used
inline constexpr int Speed = 508;           // bit/s, 32-bit
inline constexpr int Speed_Copy = 512;
inline constexpr int Parity = 523;          // image numbering
inline constexpr int Parity_Copy = 524;
inline constexpr int Checksum = 2044;       // 32-bit sum of the bytes before it
}

// The short image "bank_A.bin" of the serial models, in the codes of the parameter file.
namespace ShortImage {
inline constexpr int Size = 300;
inline constexpr int Speed_Code = 0;
inline constexpr int Parity_Code = 1;
}

// The speed of a speed code; unknown codes, negative ones included, give 2400 bit/s.
std::uint32_t Speed_In_Bits(int speedCode);

// The speed code of a speed; unlisted speeds give code 3 (2400 bit/s).
int Speed_Code_Of(std::uint32_t bitsPerSecond);

// The long image numbers parity 0 none, 2 even, 3 odd: the code's low 8 bits, plus 1 unless zero.
std::uint8_t Image_Parity(int parityCode);

// Back from the image numbering: one less, but 0 stays 0.
int Parity_Code_Of(std::uint8_t imageParity);
