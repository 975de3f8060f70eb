// The eight positional parameters and the mode they decide.

#include "sequences/command_line.h"
#include "system/path_text.h"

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
    // Not const, and its flags are compared only after Choose_Mode, because the table gives them
    // as they stand once the mode is decided.
    UpdateParameters parameters = Parse_Parameters(c.parameters);
    EXPECT_EQ(Choose_Mode(parameters), c.mode);
    EXPECT_EQ(parameters.FirmwareWrite, c.fw);
    EXPECT_EQ(parameters.FirmwareReadBack, c.fr);
    EXPECT_EQ(parameters.ProjectWrite, c.pw);
    EXPECT_EQ(parameters.ProjectReadBack, c.pr);
}

// Fills positions 2 to 5, the four operation words, as the argument names say. The port, folder,
// file and hardware type around them are fixed and valid, so only these words decide the result.
QStringList Line(const QString& p2, const QString& p3, const QString& p4, const QString& p5)
{
    return {"/dev/ttyUSB0", p2, p3, p4, p5, "/fw/", "/proj/bank_A.bin", "0"};
}

// PR without PW survives only when the other three are off, which is the read-only mode. With FW
// given, the same PR is dropped and the mode is Write.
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

struct ProblemCase {
    QStringList parameters;
    std::string problem;  // empty: the line may run
};

class ParameterProblems : public testing::TestWithParam<ProblemCase> {};

TEST_P(ParameterProblems, NameTheFirstParameterAtFault)
{
    // The text is compared as UTF-8, but bytes outside printable ASCII are expected as escapes:
    // U+0131 is the two bytes C4 B1 and shows as \xC4\xB1.
    EXPECT_EQ(Parameter_Problem(GetParam().parameters).toStdString(), GetParam().problem);
}

// Positions count from 1, as in the messages, so With(8, "2") changes line[7]. The position must
// lie between 1 and 8.
QStringList With(int position, const QString& value)
{
    QStringList line = Line("FW", "FR", "PW", "PR");
    line[position - 1] = value;
    return line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterProblems,
    testing::Values(
        ProblemCase{{}, ""},  // the service panel
        ProblemCase{Line("FW", "FR", "PW", "PR"), ""},
        ProblemCase{Line("no", "No", "nO", "pr"), ""},
        ProblemCase{With(8, "1"), ""},
        // The combination rules come after: these words are all valid.
        ProblemCase{Line("NO", "FR", "NO", "PR"), ""},
        ProblemCase{Line("NO", "NO", "NO", "NO"), ""},
        ProblemCase{Line("NO", "NO", "PWW", "PR"), "parameter 4 (PW|NO) is \"PWW\": it must be \"PW\" or \"NO\""},
        ProblemCase{Line("FR", "NO", "NO", "NO"), "parameter 2 (FW|NO) is \"FR\": it must be \"FW\" or \"NO\""},
        ProblemCase{Line("FW", "FW", "NO", "NO"), "parameter 3 (FR|NO) is \"FW\": it must be \"FR\" or \"NO\""},
        ProblemCase{Line("FW", "NO", "NO", "PR "), "parameter 5 (PR|NO) is \"PR \": it must be \"PR\" or \"NO\""},
        ProblemCase{Line("FW", "NO", "NO", "N0"), "parameter 5 (PR|NO) is \"N0\": it must be \"PR\" or \"NO\""},
        ProblemCase{Line("F\u0131W", "NO", "NO", "NO"),
                    "parameter 2 (FW|NO) is \"F\\xC4\\xB1W\": it must be \"FW\" or \"NO\""},
        ProblemCase{Line("FW", "NO", "NO", "NO\x1b[2J"),
                    "parameter 5 (PR|NO) is \"NO\\x1B[2J\": it must be \"PR\" or \"NO\""},
        // A port may be any bytes; a file is opened by its name's text, which must hold them all.
        ProblemCase{With(1, Path_Text("/tmp/port-\xFF")), ""},
        ProblemCase{With(6, Path_Text("/tmp/fw-\xFF/")),
                    "parameter 6 (FIRMWARE_FOLDER/) is \"/tmp/fw-\\xFF/\": it must be valid UTF-8"},
        ProblemCase{With(7, Path_Text("/tmp/bank\xC3.bin")),
                    "parameter 7 (PROJECT_FILE) is \"/tmp/bank\\xC3.bin\": it must be valid UTF-8"},
        ProblemCase{Line("FW", "NO", QString(10000, 'P'), "NO"),
                    "parameter 4 (PW|NO) is \"" + std::string(20, 'P') + "...(9960 more)..." + std::string(20, 'P')
                        + "\": it must be \"PW\" or \"NO\""},
        ProblemCase{With(8, "2"), "parameter 8 (HARDWARE_TYPE) is \"2\": it must be \"0\" or \"1\""},
        ProblemCase{With(8, "-1"), "parameter 8 (HARDWARE_TYPE) is \"-1\": it must be \"0\" or \"1\""},
        ProblemCase{With(8, "01"), "parameter 8 (HARDWARE_TYPE) is \"01\": it must be \"0\" or \"1\""},
        ProblemCase{With(8, " 1"), "parameter 8 (HARDWARE_TYPE) is \" 1\": it must be \"0\" or \"1\""},
        ProblemCase{With(8, "99999999999999999999"),
                    "parameter 8 (HARDWARE_TYPE) is \"99999999999999999999\": it must be \"0\" or \"1\""},
        ProblemCase{With(1, ""), "parameter 1 (PORT) is empty"},
        ProblemCase{With(6, ""), "parameter 6 (FIRMWARE_FOLDER/) is empty"},
        ProblemCase{With(7, ""), "parameter 7 (PROJECT_FILE) is empty"},
        ProblemCase{With(8, ""), "parameter 8 (HARDWARE_TYPE) is empty"},
        ProblemCase{{"/dev/ttyUSB0"}, "parameter 2 (FW|NO) is missing: 1 of the eight given"},
        ProblemCase{{"/dev/ttyUSB0", "FW", "bogus"}, "parameter 4 (PW|NO) is missing: 3 of the eight given"},
        ProblemCase{Line("FW", "NO", "NO", "NO").mid(0, 7), "parameter 8 (HARDWARE_TYPE) is missing: 7 of the eight given"},
        ProblemCase{Line("FW", "NO", "NO", "NO") << "extra",
                    "9 parameters given, eight expected (the first one too many is \"extra\"; a path with blanks "
                    "goes in double quotes)"}));

TEST(CommandLine, ReadsPositionsAndUnchangedTexts)
{
    const UpdateParameters p = Parse_Parameters(
        {"/dev/serial/by-id/usb-x", "FW", "FR", "PW", "PR", "/home/u/MASTER/", "/home/u/bank A.bin", "1"});
    EXPECT_TRUE(p.Given);
    EXPECT_EQ(p.PortName, "/dev/serial/by-id/usb-x");
    EXPECT_EQ(Parse_Parameters(With(1, Path_Text("/tmp/port-\xFF"))).PortName, QByteArray("/tmp/port-\xFF"))
        << "the port's bytes as they were given";
    EXPECT_EQ(p.FirmwareFolder, "/home/u/MASTER/");
    EXPECT_EQ(p.ProjectFile, "/home/u/bank A.bin");
    EXPECT_TRUE(p.HardwareXL);
}

TEST(CommandLine, MissingParametersReadAsEmptyText)
{
    // Only two of eight are given. Reading past the end of the list must yield empty text, and an
    // empty hardware type is not "1", so HardwareXL stays off.
    const UpdateParameters p = Parse_Parameters({"/dev/ttyS0", "FW"});
    EXPECT_TRUE(p.FirmwareWrite);
    EXPECT_TRUE(p.FirmwareFolder.isEmpty());
    EXPECT_TRUE(p.ProjectFile.isEmpty());
    EXPECT_FALSE(p.HardwareXL);
}

TEST(CommandLine, HardwareTypeOneIsTheOnlyXL)
{
    // Reading the type as a number would turn "01" and " 1" into 1 and wrongly select the XL.
    for (const char* type : {"0", "2", "01", " 1", "", "X"})
        EXPECT_FALSE(Parse_Parameters({"p", "FW", "NO", "NO", "NO", "f", "c", type}).HardwareXL) << type;
}

TEST(CommandLine, OnlyAsciiLettersAreUpperCased)
{
    // U+0131 (dotless i) upper-cases to "I" in Unicode, U+017F (long s) to "S"; neither is a flag.
    EXPECT_FALSE(Parse_Parameters({"p", QStringLiteral("F\u0131W")}).FirmwareWrite);
    EXPECT_FALSE(Parse_Parameters({"p", "NO", "NO", QStringLiteral("P\u017F")}).ProjectWrite);
    // Short lists are enough in this test, as the flag checked is the last one given and later
    // positions read as empty.
    EXPECT_FALSE(Parse_Parameters({"p", QStringLiteral("\uFF46w")}).FirmwareWrite);  // full-width f
}

}  // namespace
