// What serupdate settles before its toolkit starts: the usage, and whether a display is reachable.

#include "system/program_start.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(ProgramStart, HelpIsAskedForByEitherSpellingAnywhere)
{
    // Either spelling counts at any position, here also after the options meant for the toolkit.
    EXPECT_TRUE(Asks_For_Help({"--help"}));
    EXPECT_TRUE(Asks_For_Help({"-h"}));
    EXPECT_TRUE(Asks_For_Help({"-platform", "offscreen", "--help"}));
    EXPECT_FALSE(Asks_For_Help({}));
    // Near spellings must not match: one dash with the long word, two with the short letter,
    // capitals, or no dash at all.
    EXPECT_FALSE(Asks_For_Help({"-help", "--h", "-H", "--HELP", "help"}));
    // A full parameter line holds the path "/h", which must not be taken for the option.
    EXPECT_FALSE(Asks_For_Help({"/dev/ttyUSB0", "FW", "NO", "NO", "NO", "/fw/", "/h", "0"}));
}

TEST(ProgramStart, UsageNamesTheParametersTheScriptedModeAndTheExitStatus)
{
    const std::string usage = Usage_Text();
    // Each part is looked for as a substring, so the text around it may be reworded; a part that
    // is absent is printed on failure.
    for (const char* part : {"PORT FW|NO FR|NO PW|NO PR|NO FIRMWARE_FOLDER/ PROJECT_FILE HARDWARE_TYPE",
                             "SERUPDATE_EXIT_WHEN_DONE=1", "QT_QPA_PLATFORM=offscreen", "Exit status", "--help"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    EXPECT_TRUE(usage.ends_with('\n'));
}

struct DisplayCase {
    std::map<std::string, std::string> environment;
    std::vector<std::string> arguments;
    bool reachable;
};

class Display : public testing::TestWithParam<DisplayCase> {};

TEST_P(Display, IsMissingOnlyWithoutAnyWayToShowWindows)
{
    const DisplayCase& c = GetParam();
    // The lookup behaves like getenv: an absent name gives a null pointer, a name set to nothing
    // gives a pointer to "". The pointer refers into the parameter's map, which outlives the call.
    const std::string line = Missing_Display_Line(c.arguments, [&c](const char* name) -> const char* {
        const auto found = c.environment.find(name);
        return found == c.environment.end() ? nullptr : found->second.c_str();
    });
    if (c.reachable) {
        EXPECT_EQ(line, "");
    } else {
        EXPECT_EQ(line, "serupdate: no display: set DISPLAY or WAYLAND_DISPLAY to a desktop session, or "
                        "QT_QPA_PLATFORM=offscreen to run without a window");
    }
}

// Empty variables count like absent ones, and an unrelated one such as HOME does not help. The
// last two rows name the platform on the command line, with one dash or two, while the environment
// is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, Display,
    testing::Values(DisplayCase{{}, {}, false},
                    DisplayCase{{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, {}, false},
                    DisplayCase{{{"HOME", "/root"}}, {"/dev/ttyUSB0", "FW"}, false},
                    DisplayCase{{{"DISPLAY", ":0"}}, {}, true},
                    DisplayCase{{{"WAYLAND_DISPLAY", "wayland-0"}}, {}, true},
                    DisplayCase{{{"QT_QPA_PLATFORM", "offscreen"}}, {}, true},
                    DisplayCase{{{"QT_QPA_PLATFORM", "vnc:port=5901"}}, {}, true},
                    DisplayCase{{}, {"-platform", "offscreen", "/dev/ttyUSB0"}, true},
                    DisplayCase{{}, {"--platform", "minimal"}, true}));

}  // namespace
