#include "common/shown_words.h"

#include "common/program_values.h"

#include <array>
#include <utility>

namespace {

constexpr auto Status_Words = std::to_array<std::pair<const char*, int>>({
    {"Waiting...", 190},
    {"Device Not Found", 191},
    {"PROTECTION", 192},
    {"Error", 193},
    {"Not Used", 194},
    {"Write in Progress...", 195},
    {"Read in Progress...", 196},
    {"Error After Read", 197},
    {"File Firmware not found", 198},
    {"File Project not found", 199},
    {"Erase Memory", 200},
    {"File Firmware empty", 201},
    {"File Project empty", 202},
    {"File Firmware too large", 203},
    {"File Project too large", 204},
    {"Not Run", 205},
    {"Interrupted", 206},
});

constexpr auto Verdicts = std::to_array<std::pair<const char*, int>>({
    {"FAILED", 207},
    {"INTERRUPTED", 208},
    {"UNKNOWN", 209},
});

template <std::size_t N>
QString Shown(const std::array<std::pair<const char*, int>, N>& table, const QString& word)
{
    for (const auto& [english, index] : table) {
        // Without a text table the word stands as it is.
        if (word == QLatin1String(english))
            return Text(index).isEmpty() ? word : Text(index);
    }
    return word;
}

}  // namespace

QString Shown_Status_Word(const QString& word)
{
    return Shown(Status_Words, word);
}

QString Shown_Verdict(const QString& verdict)
{
    return Shown(Verdicts, verdict);
}
