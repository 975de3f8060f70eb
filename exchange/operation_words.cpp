/*
 * Translates between the operations and the words of a command line, where the place of a word
 * decides which operation it can name.
 */
#include "exchange/operation_words.h"

namespace {

// Only word is folded, so upper must already be in capitals.
bool Same_Ignoring_Ascii_Case(std::string_view word, std::string_view upper)
{
    if (word.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i] >= 'a' && word[i] <= 'z' ? char(word[i] - 'a' + 'A') : word[i];
        if (c != upper[i])
            return false;
    }
    return true;
}

}  // namespace

std::string_view Operation_Word(Operation operation)
{
    switch (operation) {
    case Operation::Firmware_Write: return "FW";
    case Operation::Firmware_Read: return "FR";
    case Operation::Project_Write: return "PW";
    case Operation::Project_Read: return "PR";
    }
    return Operation_Off;
}

std::string Operation_Words(const Operation_Set& asked)
{
    std::string words;
    for (std::size_t i = 0; i < All_Operations.size(); ++i) {
        if (i > 0)
            words += ' ';
        // asked[i] belongs to All_Operations[i], so both must keep the same order: true, false,
        // true, true gives FW NO PW PR.
        words += asked[i] ? Operation_Word(All_Operations[i]) : std::string_view(Operation_Off);
    }
    return words;
}

std::optional<bool> Read_Operation_Word(Operation operation, std::string_view word)
{
    if (Same_Ignoring_Ascii_Case(word, Operation_Word(operation)))
        return true;
    if (Same_Ignoring_Ascii_Case(word, Operation_Off))
        return false;
    return std::nullopt;
}
