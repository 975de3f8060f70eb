// The device's identifier judged against the hardware type, and the firmware file chosen.

#include "sequences/device_identity.h"

#include <gtest/gtest.h>

namespace {

struct IdentityCase {
    bool xl;
    int32_t id;
    bool matches;
    const char* firmware;
};

class Identity : public testing::TestWithParam<IdentityCase> {};

TEST_P(Identity, MatchAndFirmwareFile)
{
    const IdentityCase& c = GetParam();
    EXPECT_EQ(Identity_Matches(c.xl, c.id), c.matches);
    // The file name is checked for refused identifiers too: a name does not mean that the device
    // matches.
    EXPECT_EQ(Firmware_File_Name(c.xl, c.id), QString::fromLatin1(c.firmware));
}

// Identifier 0 fits both types. 0x25000000 has 37 (0x25) in its top byte only, so it is not
// identifier 37.
INSTANTIATE_TEST_SUITE_P(
    Cases, Identity,
    testing::Values(IdentityCase{true, 37, true, "fw_rpmxl.sim"}, IdentityCase{true, 88, true, "fw_rpmxl_b.sim"},
                    IdentityCase{true, 0, true, "fw_rpmxl_b.sim"},
                    // No answer within the wait: -1 fits the RP-M only.
                    IdentityCase{true, -1, false, "fw_rpmxl_b.sim"}, IdentityCase{true, 5, false, "fw_rpmxl_b.sim"},
                    IdentityCase{false, 37, false, "fw_rpm.sim"}, IdentityCase{false, 88, false, "fw_rpm.sim"},
                    IdentityCase{false, -1, true, "fw_rpm.sim"}, IdentityCase{false, 0, true, "fw_rpm.sim"},
                    IdentityCase{false, 0x25000000, true, "fw_rpm.sim"}));

}  // namespace
