/*
 * Maps fixed words to texts by position: a word's place in its array, added to that array's first
 * index, is its entry in the text table. The public functions differ only in the array and first
 * index they hand to one shared search, which falls back to the word itself.
 */
#include "common/shown_words.h"

#include "common/program_values.h"
#include "exchange/run_words.h"
#include "exchange/status_words.h"

#include <array>

namespace {

// serupdate's words in the order of their texts in the table, from the first index on.
constexpr int First_Status_Word_Text = 186;
// The order is the mapping, so a word inserted or moved here shifts the text of those after it.
// The 17 words take entries 186 to 202, right up to the first verdict at 203.
constexpr auto Status_Words = std::to_array<const char*>({
    Status_Word::Waiting,
    Status_Word::Device_Not_Found,
    Status_Word::Protection,
    Status_Word::Error,
    Status_Word::Not_Used,
    Status_Word::Write_In_Progress,
    Status_Word::Read_In_Progress,
    Status_Word::Error_After_Read,
    Status_Word::Firmware_Not_Found,
    Status_Word::Project_Not_Found,
    Status_Word::Erase_Memory,
    Status_Word::Firmware_Empty,
    Status_Word::Project_Empty,
    Status_Word::Firmware_Too_Large,
    Status_Word::Project_Too_Large,
    Status_Word::Not_Run,
    Status_Word::Interrupted,
});

constexpr int First_Verdict_Text = 203;
// "UNKNOWN" stands at position 2 and so shows entry 203 + 2 = 205.
constexpr auto Verdicts = std::to_array<const char*>({Verdict_Word::Failed, Verdict_Word::Interrupted, "UNKNOWN"});

// The causes serupdate gives in its record, which its history row keeps as its note.
constexpr int First_Reason_Text = 206;
constexpr auto Reasons = std::to_array<const char*>({
    Cause_Word::Not_Finished,
    Cause_Word::Port_Busy,
    Cause_Word::Port_Not_Open,
    Cause_Word::Port_Lost,
    Cause_Word::No_Answer,
    Cause_Word::Identifier_Unreadable,
    Cause_Word::Wrong_Model,
    Cause_Word::Stopped_Answering,
    Cause_Word::Read_Back_Differs,
    Cause_Word::File_Missing,
    Cause_Word::File_Refused,
    Cause_Word::Transfer_Incomplete,
    Cause_Word::Stopped,
});

// The comparison is exact, case included; N comes from the array, so the search follows its
// length.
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
