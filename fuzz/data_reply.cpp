// The boot loader's answers as the updater reads them: a data reply is accepted only with a passing
// checksum and only for exactly the bytes its hex digits spell; an acknowledgement only with "O.K.".
#include "link/frames.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool Is_Hex_Digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

void Check_Data_Reply(const char* reply, int length, int capacity)
{
    std::vector<uint8_t> block(static_cast<size_t>(capacity) + 1, 0xA5);
    const Boot_Frame::Decoded decoded = Boot_Frame::Decode_Reply(reply, length, block.data(), capacity);
    if (decoded.Length < 0 || decoded.Length > capacity || block[static_cast<size_t>(capacity)] != 0xA5)
        std::abort();
    if (!decoded.Good)
        return;
    // The digits before the checksum, an unpaired last one left out, must be the re-encoded bytes.
    std::string digits;
    for (int i = 0; i < length - 2; ++i)
        if (Is_Hex_Digit(reply[i]))
            digits += reply[i];
    digits.resize(digits.size() / 2 * 2);
    const std::string frame = Boot_Frame::Block(0, 0, 0, block.data(), decoded.Length);
    const std::string data_and_sum = frame.substr(14, frame.size() - 15);
    if (digits + std::string(reply + length - 2, 2) != data_and_sum)
        std::abort();
    // And the re-encoded reply decodes to the same bytes.
    std::vector<uint8_t> again(static_cast<size_t>(capacity), 0);
    const Boot_Frame::Decoded redone = Boot_Frame::Decode_Reply(data_and_sum.data(), static_cast<int>(data_and_sum.size()),
                                                                again.data(), capacity);
    if (!redone.Good || redone.Length != decoded.Length
        || !std::equal(again.begin(), again.begin() + redone.Length, block.begin()))
        std::abort();
}

void Check_Ack(const char* reply, int length)
{
    const bool well_formed = length >= 7 && std::string(reply + 3, 4) == "O.K.";
    if (Boot_Frame::Ack_Is_Ok(reply, length) != well_formed)
        std::abort();
    (void)Boot_Frame::Holds_Further_Answer(reply, length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    // The reply lies in its own allocation so that any read past its end is caught.
    std::vector<char> reply(data, data + size);
    const int length = static_cast<int>(size);
    Check_Data_Reply(reply.data(), length, Boot_Frame::BlockSize);
    // A smaller block as well, so that replies with more data than the block holds are common.
    Check_Data_Reply(reply.data(), length, size > 0 ? data[0] % 8 : 0);
    Check_Ack(reply.data(), length);
    return 0;
}
