#include "sequences/command_line.h"

#include <gtest/gtest.h>

namespace {

struct ModeCase {
    QStringList parameters;
    StartMode mode;
    bool fw, fr, pw, pr;  // flags after the mode decision
};

class ModeDecision : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeDecision, FollowsTheOrderOfTheRules)
{
    const ModeCase& c = GetParam();
    UpdateParameters parameters = Parse_Parameters(c.parameters);
    EXPECT_EQ(Choose_Mode(parameters), c.mode);
    EXPECT_EQ(parameters.FirmwareWrite, c.fw);
    EXPECT_EQ(parameters.FirmwareReadBack, c.fr);
    EXPECT_EQ(parameters.ProjectWrite, c.pw);
    EXPECT_EQ(parameters.ProjectReadBack, c.pr);
}

QStringList Line(const char* p2, const char* p3, const char* p4, const char* p5)
{
    return {"/dev/ttyUSB0", p2, p3, p4, p5, "/fw/", "/proj/bank_A.bin", "0"};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModeDecision,
    testing::Values(
        ModeCase{Line("NO", "NO", "NO", "PR"), StartMode::ReadOnly, false, false, false, true},
        ModeCase{Line("no", "no", "no", "pr"), StartMode::ReadOnly, false, false, false, true},
        // FR and PR are cleared for want of FW and PW, which leaves nothing to do.
        ModeCase{Line("NO", "FR", "NO", "PR"), StartMode::NothingToDo, false, false, false, false},
        ModeCase{Line("NO", "NO", "NO", "NO"), StartMode::NothingToDo, false, false, false, false},
        ModeCase{Line("FW", "NO", "NO", "PR"), StartMode::Write, true, false, false, false},
        ModeCase{Line("FW", "FR", "PW", "PR"), StartMode::Write, true, true, true, true},
        ModeCase{Line("fw", "Fr", "pW", "pr"), StartMode::Write, true, true, true, true},
        ModeCase{Line("NO", "FR", "PW", "NO"), StartMode::Write, false, false, true, false},
        // Anything but the flag itself is off, blanks included.
        ModeCase{Line("FW ", "NO", "PWX", "NO"), StartMode::NothingToDo, false, false, false, false},
        ModeCase{{}, StartMode::Service, false, false, false, false},
        // A lone port name is a parameter: there is nothing to do, not the service panel.
        ModeCase{{"/dev/ttyUSB0"}, StartMode::NothingToDo, false, false, false, false}));

TEST(CommandLine, ReadsPositionsAndUnchangedTexts)
{
    const UpdateParameters p = Parse_Parameters(
        {"/dev/serial/by-id/usb-x", "FW", "FR", "PW", "PR", "/home/u/MASTER/", "/home/u/bank A.bin", "1"});
    EXPECT_TRUE(p.Given);
    EXPECT_EQ(p.PortName, "/dev/serial/by-id/usb-x");
    EXPECT_EQ(p.FirmwareFolder, "/home/u/MASTER/");
    EXPECT_EQ(p.ProjectFile, "/home/u/bank A.bin");
    EXPECT_TRUE(p.HardwareXL);
}

TEST(CommandLine, MissingParametersReadAsEmptyText)
{
    const UpdateParameters p = Parse_Parameters({"/dev/ttyS0", "FW"});
    EXPECT_TRUE(p.FirmwareWrite);
    EXPECT_TRUE(p.FirmwareFolder.isEmpty());
    EXPECT_TRUE(p.ProjectFile.isEmpty());
    EXPECT_FALSE(p.HardwareXL);
}

TEST(CommandLine, HardwareTypeOneIsTheOnlyXL)
{
    for (const char* type : {"0", "2", "01", " 1", "", "X"})
        EXPECT_FALSE(Parse_Parameters({"p", "FW", "NO", "NO", "NO", "f", "c", type}).HardwareXL) << type;
}

TEST(CommandLine, OnlyAsciiLettersAreUpperCased)
{
    // U+0131 (dotless i) upper-cases to "I" in Unicode, U+017F (long s) to "S"; neither is a flag.
    EXPECT_FALSE(Parse_Parameters({"p", QStringLiteral("F\u0131W")}).FirmwareWrite);
    EXPECT_FALSE(Parse_Parameters({"p", "NO", "NO", QStringLiteral("P\u017F")}).ProjectWrite);
    EXPECT_FALSE(Parse_Parameters({"p", QStringLiteral("\uFF46w")}).FirmwareWrite);  // full-width f
}

}  // namespace
