// The frames of the boot loader link.

#include "link/frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Boot_Frame;

TEST(Frames, RequestsAreFifteenBytesOfZeroPaddedUpperCaseHex)
{
    // A frame is selector (2 digits), address (6), command (2), count (4) and a carriage return:
    // 01, 01FF80, 03, ABCD in the last case.
    struct Case {
        int selector;
        uint32_t address;
        int command;
        int count;
        std::string frame;
    } cases[] = {
        {0, 0x4000, CommandRead, 128, "00004000030080\r"},        // read of one block at 0x4000
        {0, 0x3F000, CommandRead, 128, "0003F000030080\r"},       // identification block
        {1, 0, CommandErase, 0, "01000000040000\r"},              // erase of the external memory
        {1, 0, CommandRead, 57, "01000000030039\r"},              // the service panel's test request
        {1, 0x1FF80, CommandRead, 0xABCD, "0101FF8003ABCD\r"},    // upper-case letters everywhere
    };
    for (const Case& c : cases) {
        std::string frame = Request(c.selector, c.address, c.command, c.count);
        EXPECT_EQ(frame, c.frame);
        EXPECT_EQ(frame.size(), 15u);
    }
}

TEST(Frames, WriteOfOneBlockIs273BytesWithTheXorChecksum)
{
    std::vector<uint8_t> ones(128, 0xFF);
    std::string frame = Block(0, 0x24000, CommandWrite, ones.data(), 128);
    ASSERT_EQ(frame.size(), 273u);
    EXPECT_EQ(frame.substr(0, 14), "00024000020080");
    EXPECT_EQ(frame.substr(14, 256), std::string(256, 'F'));
    EXPECT_EQ(frame.substr(270), "00\r");  // an even number of equal bytes cancels out

    std::vector<uint8_t> counting(128);
    for (int i = 0; i < 128; ++i)
        counting[i] = static_cast<uint8_t>(i);
    frame = Block(1, 0x10080, CommandWrite, counting.data(), 128);
    EXPECT_EQ(frame.substr(0, 14), "01010080020080");
    EXPECT_EQ(frame.substr(14, 8), "00010203");
    // Data byte n starts at offset 14 + 2n, so byte 0x7A is at 258.
    EXPECT_EQ(frame.substr(14 + 2 * 0x7A, 6), "7A7B7C");
    EXPECT_EQ(frame.substr(270), "00\r");  // 0 ^ 1 ^ ... ^ 127 = 0

    // The checksum covers the data alone, not the header: 12 ^ A0 = B2, B2 ^ 05 = B7. Both full
    // blocks above sum to 00, so this is the case that shows a non-zero sum.
    const uint8_t three[] = {0x12, 0xA0, 0x05};
    EXPECT_EQ(Block(0, 0x4000, CommandWrite, three, 3), "0000400002000312A005B7\r");  // 17 + 2n bytes
}

TEST(Frames, AcknowledgementNeedsOKAtOffsetsThreeToSix)
{
    // The three characters before the mark may be anything, even NUL, which is why the length is
    // passed along with the data. "O.K.O.K." fails because its second mark starts at offset 4.
    struct Case {
        std::string reply;
        bool ok;
    } cases[] = {
        {"02:O.K.\r", true},
        {"xyzO.K.", true},
        {std::string("\0\0\0O.K.", 7), true},
        {"ABCO.K.and anything after", true},
        {"O.K.", false},          // at the start, not at offset 3
        {"O.K.O.K.", false},
        {"02:O.K", false},        // cut short
        {"02:o.k.\r", false},
        {"02:ERR!\r", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ack_Is_Ok(c.reply.data(), static_cast<int>(c.reply.size())), c.ok) << c.reply;
}

TEST(Frames, FurtherAnswerAfterAnAcknowledgementsLineEnd)
{
    // What counts is a character other than a line end after the first line end; the first answer
    // need not be an acknowledgement.
    struct Case {
        std::string reply;
        bool further;
    } cases[] = {
        {"02:O.K.\r", false},
        {"02:O.K.\r\n\r", false},         // line ends only
        {"02:O.K.", false},
        {"ABCO.K.and anything after", false},  // no line end: one answer
        {"02:O.K.\r02:ERR!\r", true},
        {"02:O.K.\r\n02:O.K.\r", true},
        {"02:ERR!\r02:O.K.\r", true},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Holds_Further_Answer(c.reply.data(), static_cast<int>(c.reply.size())), c.further) << c.reply;
}

std::string Hex_Of(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    uint8_t sum = 0;
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
        sum ^= b;
    }
    return text + digits[sum >> 4] + digits[sum & 15];
}

TEST(Frames, DecoderTakesTheLastTwoBytesAsChecksumAndSkipsOtherCharacters)
{
    // 37 is odd, so the 128 values all differ modulo 256 and a shifted or repeated byte would
    // show.
    std::vector<uint8_t> data(128);
    for (int i = 0; i < 128; ++i)
        data[i] = static_cast<uint8_t>(i * 37 + 11);
    const std::string good = Hex_Of(data);
    std::string lower = good;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string spaced = good;
    // Offset 100 is even, so the blanks fall between two bytes; inserting here before the front
    // keeps that offset true.
    spaced.insert(100, " \r\n");
    spaced.insert(0, "\n");
    std::string badSum = good;
    // Picks a digit that surely differs from the right one.
    badSum[good.size() - 1] = badSum.back() == '0' ? '1' : '0';

    struct Case {
        const char* name;
        std::string reply;
        bool good;
        int length;
    } cases[] = {
        {"normal reply", good, true, 128},
        {"line ends and blanks before the checksum are skipped", spaced, true, 128},
        {"trailing CR LF takes the checksum's place", good + "\r\n", false, 128},
        {"lower case letters are skipped", lower, false, -1},
        {"checksum does not match", badSum, false, 128},
        {"checksum field is not hex", good.substr(0, 256) + "G0", false, 128},
        {"an unpaired last digit is ignored", good.substr(0, 256) + "7" + good.substr(256), true, 128},
        {"more data than a block holds", Hex_Of(std::vector<uint8_t>(129, 1)), false, 128},
        {"one byte", "4141", true, 1},
        {"checksum alone", "00", true, 0},
        {"too short for a checksum", "0", false, 0},
        {"empty", "", false, 0},
    };
    for (const Case& c : cases) {
        uint8_t block[128] = {};
        Decoded decoded = Decode_Reply(c.reply.data(), static_cast<int>(c.reply.size()), block, 128);
        EXPECT_EQ(decoded.Good, c.good) << c.name;
        // -1 leaves the length unchecked: with letters skipped, the remaining digits pair up
        // differently, so the count depends on the data.
        if (c.length >= 0) {
            EXPECT_EQ(decoded.Length, c.length) << c.name;
        }
        if (c.good && c.length == 128) {
            EXPECT_EQ(std::vector<uint8_t>(block, block + 128), data) << c.name;
        }
    }
}

}  // namespace
