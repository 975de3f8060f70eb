#include "common/shown_words.h"

#include "common/program_values.h"

#include <array>

namespace {

// serupdate's words in the order of their texts in the table, from the first index on.
constexpr int First_Status_Word_Text = 186;
constexpr auto Status_Words = std::to_array<const char*>({
    "Waiting...",
    "Device Not Found",
    "PROTECTION",
    "Error",
    "Not Used",
    "Write in Progress...",
    "Read in Progress...",
    "Error After Read",
    "File Firmware not found",
    "File Project not found",
    "Erase Memory",
    "File Firmware empty",
    "File Project empty",
    "File Firmware too large",
    "File Project too large",
    "Not Run",
    "Interrupted",
});

constexpr int First_Verdict_Text = 203;
constexpr auto Verdicts = std::to_array<const char*>({"FAILED", "INTERRUPTED", "UNKNOWN"});

// The causes serupdate gives in its record, which its history row keeps as its note.
constexpr int First_Reason_Text = 206;
constexpr auto Reasons = std::to_array<const char*>({
    "not finished",
    "port busy",
    "port not open",
    "port lost",
    "no answer",
    "identifier unreadable",
    "wrong model",
    "device stopped answering",
    "read-back differs",
    "file missing",
    "file refused",
    "transfer incomplete",
    "stopped",
});

template <std::size_t N>
QString Shown(const std::array<const char*, N>& words, int firstText, const QString& word)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (word != QLatin1String(words[i]))
            continue;
        // Without a text table the word stands as it is.
        const QString shown = Text(firstText + int(i));
        return shown.isEmpty() ? word : shown;
    }
    return word;
}

}  // namespace

QString Shown_Status_Word(const QString& word)
{
    return Shown(Status_Words, First_Status_Word_Text, word);
}

QString Shown_Verdict(const QString& verdict)
{
    return Shown(Verdicts, First_Verdict_Text, verdict);
}

QString Shown_Note(const QString& note)
{
    return Shown(Reasons, First_Reason_Text, note);
}
