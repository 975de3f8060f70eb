/*
 * Builds a status line from caption and word, and cuts the word out again.
 */
#include "exchange/status_words.h"

namespace {

constexpr std::string_view Separator = " : ";

}  // namespace

std::string_view Status_Line_Caption(Status_Line line)
{
    switch (line) {
    case Status_Line::Init: return "INIT :";
    case Status_Line::Firmware: return "FIRMWARE :";
    case Status_Line::Project: return "PROJECT :";
    }
    return {};
}

std::string Status_Line_Text(Status_Line line, std::string_view word)
{
    std::string text(Status_Line_Caption(line));
    text += ' ';
    text += word;
    return text;
}

std::string_view Status_Line_Word(std::string_view text)
{
    // The caption's colon and the added space complete the separator: in "INIT : OK" it starts at
    // 4, so the word starts at 7.
    const std::size_t separator = text.find(Separator);
    return separator == std::string_view::npos ? text : text.substr(separator + Separator.size());
}
