#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Cuts what a program writes into whole lines, whatever pieces it arrives in. A line longer than
// any progress line is dropped whole, so that a run of garbage cannot grow without bound.
class Output_Lines {
public:
    static constexpr std::size_t Longest_Line = 16 * 1024;

    // The lines that `bytes` completes, without their line ends (LF, or CR LF); a last piece
    // without a line end waits for the rest, and is never a line by itself: a line cut off when the
    // program ended is no line.
    std::vector<std::string> Take(std::string_view bytes);

private:
    std::string Pending;
    bool Skipping = false;  // within a line too long to keep
};
