#pragma once

#include <string>
#include <string_view>
#include <vector>

// The environment under which a program that follows serupdate starts it: without a window, ending
// by itself when its sequence ends, its progress lines on its standard output and its result
// record in `resultPath`. Each entry takes the place of one of the same name.
struct Environment_Entry {
    std::string Name;
    std::string Value;
};
std::vector<Environment_Entry> Unattended_Environment(std::string_view resultPath);

// The variables serupdate reads.
inline constexpr char Exit_When_Done_Variable[] = "SERUPDATE_EXIT_WHEN_DONE";
inline constexpr char Progress_Variable[] = "SERUPDATE_PROGRESS";
inline constexpr char Result_Variable[] = "SERUPDATE_RESULT";
inline constexpr char Silence_Limit_Variable[] = "SERUPDATE_SILENCE_LIMIT";
