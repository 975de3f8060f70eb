#pragma once

// What the program settles before the toolkit starts: the usage, and whether a display is there.

#include <functional>
#include <string>
#include <vector>

// What the program settles from its raw command line and environment before the toolkit starts:
// the toolkit cannot start without a display and would end the program with an abort.

// The usage: the eight parameters, the scripted mode and the exit status.
std::string Usage_Text();

// Whether the arguments after the program name ask for the usage ("--help" or "-h").
bool Asks_For_Help(const std::vector<std::string>& arguments);

using Environment_Lookup = std::function<const char*(const char* name)>;

// One line saying what to set when the toolkit would find no display: no platform chosen
// (QT_QPA_PLATFORM or the toolkit's -platform option) and neither DISPLAY nor WAYLAND_DISPLAY set.
// Empty when the toolkit can start.
std::string Missing_Display_Line(const std::vector<std::string>& arguments, const Environment_Lookup& environment);
