// The status lines' looks and the report of them.

#include "sequences/status_lines.h"

#include <gtest/gtest.h>

namespace {

// Checks how a status line and its numeric code turn into a text and a colour, and how the codes
// of a whole run turn into a report and a verdict. The rows of the three suites all pass through
// one parameterised test, which hands line and code to Status_Look and compares both halves of the
// result. The plain tests after them pass three codes in the order init, firmware, project.
// Result_Report is largely checked against Status_Report, so the literal texts in the suites and
// in the first report test are what anchor it.
struct LookCase {
    StatusLine line;
    int code;
    const char* text;
    QColor colour;
};

// Lime marks a finished OK and the darker Green a write still in progress, so the two must not be
// exchanged.
const QColor Black(0, 0, 0), Lime(0, 255, 0), Red(255, 0, 0), Grey(128, 128, 128), Green(0, 128, 0),
    Blue(0, 0, 255), Yellow(255, 255, 0);

class StatusLooks : public testing::TestWithParam<LookCase> {};

TEST_P(StatusLooks, TextAndColour)
{
    const LookCase& c = GetParam();
    const StatusLook look = Status_Look(c.line, c.code);
    EXPECT_EQ(look.Text, QString::fromLatin1(c.text));
    // The colour's name is streamed because the test library has no readable form of its own for a
    // QColor.
    EXPECT_EQ(look.Colour, c.colour) << look.Colour.name().toStdString();
}

using L = StatusLine;
// Codes 4 and -1 lie outside the four known ones and give a grey Error, on both sides of the
// range.
INSTANTIATE_TEST_SUITE_P(
    Init, StatusLooks,
    testing::Values(LookCase{L::Init, 0, "Waiting...", Black}, LookCase{L::Init, 1, "OK", Lime},
                    LookCase{L::Init, 2, "Device Not Found", Red}, LookCase{L::Init, 3, "PROTECTION", Red},
                    LookCase{L::Init, 4, "Error", Grey}, LookCase{L::Init, -1, "Error", Grey}));

// Two looks share the word Error: code 5 is red, while 9, 12 and -3 are grey because they have no
// look of their own. Code 9 is a gap inside the range, so a bounds check alone would not catch it.
INSTANTIATE_TEST_SUITE_P(
    Firmware, StatusLooks,
    testing::Values(LookCase{L::Firmware, 0, "Not Used", Grey}, LookCase{L::Firmware, 1, "Waiting...", Black},
                    LookCase{L::Firmware, 2, "OK", Lime}, LookCase{L::Firmware, 3, "Write in Progress...", Green},
                    LookCase{L::Firmware, 4, "Read in Progress...", Blue}, LookCase{L::Firmware, 5, "Error", Red},
                    LookCase{L::Firmware, 6, "Error After Read", Red},
                    LookCase{L::Firmware, 7, "File Firmware not found", Red},
                    LookCase{L::Firmware, 8, "PROTECTION", Red}, LookCase{L::Firmware, 9, "Error", Grey},
                    LookCase{L::Firmware, 10, "File Firmware empty", Red},
                    LookCase{L::Firmware, 11, "File Firmware too large", Red},
                    LookCase{L::Firmware, 12, "Error", Grey}, LookCase{L::Firmware, -3, "Error", Grey}));

// The numbers part from the firmware line's at 8 and 9: here 8 is Erase Memory and 9 is
// PROTECTION, there 8 is PROTECTION and 9 has no look. A code therefore means nothing without its
// line.
INSTANTIATE_TEST_SUITE_P(
    Project, StatusLooks,
    testing::Values(LookCase{L::Project, 0, "Not Used", Grey}, LookCase{L::Project, 1, "Waiting...", Black},
                    LookCase{L::Project, 2, "OK", Lime}, LookCase{L::Project, 3, "Write in Progress...", Green},
                    LookCase{L::Project, 4, "Read in Progress...", Blue}, LookCase{L::Project, 5, "Error", Red},
                    LookCase{L::Project, 6, "Error After Read", Red},
                    LookCase{L::Project, 7, "File Project not found", Red},
                    LookCase{L::Project, 8, "Erase Memory", Yellow}, LookCase{L::Project, 9, "PROTECTION", Red},
                    LookCase{L::Project, 10, "File Project empty", Red},
                    LookCase{L::Project, 11, "File Project too large", Red}, LookCase{L::Project, 12, "Error", Grey}));

TEST(StatusReport, OneLinePerStatusLine)
{
    EXPECT_EQ(Status_Report({InitCode::Ok, PhaseCode::NotUsed, PhaseCode::ErrorAfterRead}),
              QStringList({"INIT : OK", "FIRMWARE : Not Used", "PROJECT : Error After Read"}));
}

// Once a run has ended, a line that never got past waiting, or was cut in the middle of its
// transfer, says so; every other line reads as shown.
TEST(StatusReport, ResultWordsNeverLeaveARunLookingUnfinished)
{
    using namespace PhaseCode;
    // InitCode stays spelled out because both sets of codes have names such as Ok and Waiting, and
    // the bare ones here are the phases'.
    EXPECT_EQ(Result_Report({InitCode::DeviceNotFound, Waiting, Waiting}),
              QStringList({"INIT : Device Not Found", "FIRMWARE : Not Run", "PROJECT : Not Run"}));
    EXPECT_EQ(Result_Report({InitCode::Waiting, NotUsed, Waiting}),
              QStringList({"INIT : Not Run", "FIRMWARE : Not Used", "PROJECT : Not Run"}));
    EXPECT_EQ(Result_Report({InitCode::Ok, WriteInProgress, Waiting}),
              QStringList({"INIT : OK", "FIRMWARE : Interrupted", "PROJECT : Not Run"}));
    EXPECT_EQ(Result_Report({InitCode::Ok, Ok, ReadInProgress}),
              QStringList({"INIT : OK", "FIRMWARE : OK", "PROJECT : Interrupted"}));
    // The loop goes one past FileTooLarge, so a code beyond it is compared too.
    for (int code = NotUsed; code <= FileTooLarge + 1; ++code) {
        // These three are the codes that Result_Report words differently, as the cases above show.
        if (code == Waiting || code == WriteInProgress || code == ReadInProgress)
            continue;
        // The same code goes to both phases, since 8 and 9 read differently on each.
        const StatusCodes codes{InitCode::Ok, code, code};
        EXPECT_EQ(Result_Report(codes), Status_Report(codes)) << code;
    }
    // InitCode::Waiting is left out because it becomes Not Run; 7 stands for a code without a
    // look.
    for (int init : {InitCode::Ok, InitCode::DeviceNotFound, InitCode::Protection, 7})
        EXPECT_EQ(Result_Report({init, Ok, Ok}), Status_Report({init, Ok, Ok})) << init;
}

TEST(StatusReport, EveryPhaseThatRanMustEndOk)
{
    using namespace PhaseCode;
    // The verdict needs init at Ok and each phase at either Ok or NotUsed.
    EXPECT_TRUE(All_Phases_Ok({InitCode::Ok, Ok, Ok}));
    EXPECT_TRUE(All_Phases_Ok({InitCode::Ok, NotUsed, Ok}));
    EXPECT_TRUE(All_Phases_Ok({InitCode::Ok, Ok, NotUsed}));
    EXPECT_FALSE(All_Phases_Ok({InitCode::DeviceNotFound, Waiting, Waiting}));
    EXPECT_FALSE(All_Phases_Ok({InitCode::Ok, Error, Waiting}));
    EXPECT_FALSE(All_Phases_Ok({InitCode::Ok, Ok, ReadInProgress}));
    EXPECT_FALSE(All_Phases_Ok({InitCode::Protection, FirmwareProtection, ProjectProtection}));
    // Two unused phases do not make a good run while init is still waiting.
    EXPECT_FALSE(All_Phases_Ok({InitCode::Waiting, NotUsed, NotUsed}));
    EXPECT_FALSE(All_Phases_Ok({InitCode::Ok, FileEmpty, Waiting}));
    EXPECT_FALSE(All_Phases_Ok({InitCode::Ok, NotUsed, FileTooLarge}));
}

}  // namespace
