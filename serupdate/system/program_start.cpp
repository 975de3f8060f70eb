/*
 * Builds the usage text and makes two checks on the raw arguments and environment, using only
 * standard strings and a lookup function that the caller supplies. The functions share no state,
 * print nothing and do not end the program: they hand back a text or a bool for the caller to act
 * on.
 */
#include "system/program_start.h"

#include "exchange/firmware_files.h"
#include "exchange/unattended_run.h"

#include <algorithm>

std::string Usage_Text()
{
    // The leading std::string makes each following + a string concatenation. The firmware file
    // names and both environment variable names come from their constants, so a change there
    // reaches this text by itself, while the exit statuses are written out here and must be kept
    // in step by hand.
    return std::string("usage: serupdate PORT FW|NO FR|NO PW|NO PR|NO FIRMWARE_FOLDER/ PROJECT_FILE HARDWARE_TYPE\n"
           "       serupdate            the service panel (its controls are hidden: an empty window)\n"
           "       serupdate --help|-h  this text\n"
           "\n"
           "  PORT              the serial device, such as /dev/ttyUSB0\n"
           "  FW|NO             FW writes the firmware\n"
           "  FR|NO             FR reads the firmware back and compares it (only with FW)\n"
           "  PW|NO             PW writes the configuration image PROJECT_FILE\n"
           "  PR|NO             PR reads the image back and compares it (only with PW);\n"
           "                    NO NO NO PR alone reads the configuration into PROJECT_FILE\n"
           "  FIRMWARE_FOLDER/  the folder of ")
         + Firmware_File::Rpm + ", " + Firmware_File::Rpm_Xl + " and " + Firmware_File::Rpm_Xl_B + ", ending in /\n"
           "  PROJECT_FILE      the image to write, or the file that NO NO NO PR fills\n"
           "  HARDWARE_TYPE     0 for the RP-M, 1 for the RP-M-XL\n"
           "All eight are needed. The operation words may be written in any case; any other word is\n"
           "refused, as is a missing or empty parameter.\n"
           "\n"
           "The window stays open after its sequence until it is closed. Scripted mode:\n"
         + Exit_When_Done_Variable + "=1 ends the program when its sequence ends and prints the three\n"
           "status lines; QT_QPA_PLATFORM=offscreen runs it without a display.\n"
           "\n"
           "Exit status: 0 when the window is closed, or in scripted mode when every line reads \"OK\"\n"
           "or \"Not Used\"; 1 in scripted mode when a phase did not end \"OK\"; 2 for a command line\n"
           "that cannot be run, for no display, and in scripted mode when the parameters ask for\n"
           "nothing to be written; 3 when the result record ("
         + Result_Variable + ") could not be written,\n"
           "whatever the run did.\n";
}

bool Asks_For_Help(const std::vector<std::string>& arguments)
{
    // The whole argument must match, at any position, so one "-h" among the eight parameters is
    // enough; an empty list gives false.
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& argument) { return argument == "--help" || argument == "-h"; });
}

std::string Missing_Display_Line(const std::vector<std::string>& arguments, const Environment_Lookup& environment)
{
    // A variable that exists but is empty counts as not set, so DISPLAY="" alone still yields the
    // message.
    const auto set = [&environment](const char* name) {
        const char* value = environment(name);
        return value && *value;
    };
    const bool platformChosen = std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
        return argument == "-platform" || argument == "--platform";
    });
    // One of the four is enough, and its value is not examined. With a platform option among the
    // arguments the environment is not consulted at all; otherwise `environment` must hold a
    // callable function, as calling an empty std::function throws.
    if (platformChosen || set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY"))
        return {};
    return "serupdate: no display: set DISPLAY or WAYLAND_DISPLAY to a desktop session, or "
           "QT_QPA_PLATFORM=offscreen to run without a window";
}
