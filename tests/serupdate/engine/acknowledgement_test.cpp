// The engine counts a block as written only on an acknowledgement that Ack_Is_Ok takes: each of
// the four characters of "O.K." must stand at its own place, 3 to 6, within the reply's length.
#include "link/frames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Ack_Case {
    const char* name;
    std::string reply;
    int length;  // passed as the reply's length; -1 for its size
    bool ok;
};

const Ack_Case Ack_Cases[] = {
    {"good", "02:O.K.\r", -1, true},
    {"good without its line end", "02:O.K.", -1, true},
    {"offset 3 spoilt", "02:X.K.\r", -1, false},
    {"offset 4 spoilt", "02:OXK.\r", -1, false},
    {"offset 5 spoilt", "02:O.X.\r", -1, false},
    {"offset 6 spoilt", "02:O.KX\r", -1, false},
    {"offset 4 a comma", "02:O,K.\r", -1, false},
    {"offset 6 a comma", "02:O.K,\r", -1, false},
    {"shifted one to the left", "02O.K.\r", -1, false},
    {"shifted one to the right", "02:-O.K.\r", -1, false},
    {"last character beyond the length", "02:O.K.\r", 6, false},
    {"no length at all", "02:O.K.\r", 0, false},
};

TEST(Acknowledgement, OkMustStandAtOffsetsThreeToSixWithinTheLength)
{
    for (const Ack_Case& c : Ack_Cases) {
        const int length = c.length < 0 ? static_cast<int>(c.reply.size()) : c.length;
        EXPECT_EQ(Boot_Frame::Ack_Is_Ok(c.reply.data(), length), c.ok) << c.name << ": " << c.reply;
    }
}

}  // namespace
