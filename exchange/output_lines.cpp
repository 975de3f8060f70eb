/*
 * Gathers bytes into lines, keeping the unfinished piece and the skipping state between calls.
 */
#include "exchange/output_lines.h"

std::vector<std::string> Output_Lines::Take(std::string_view bytes)
{
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        if (!Skipping && Pending.size() + piece.size() <= Longest_Line)
            Pending.append(piece);
        else {
            // Once a line passes the limit, its later pieces are dropped too, until a line end
            // clears Skipping.
            Pending.clear();
            Skipping = true;
        }
        if (end == std::string_view::npos)
            break;
        if (!Skipping) {
            if (!Pending.empty() && Pending.back() == '\r')
                Pending.pop_back();
            lines.push_back(std::move(Pending));
        }
        Pending.clear();
        Skipping = false;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}
