// The rules by which a language file's lines replace texts.

#include "lng_file_test_support.h"

#include "localisation/built_in_texts.h"

#include <string>
#include <vector>

namespace {

// The first index past the table and the table's last entry, which move as texts are added.
const std::string Past_The_Table = "STR" + std::to_string(Built_In_Text_Count) + " = x";
// Line_Cases keeps c_str() pointers into this string and the one above, so both must be defined
// before it and stay unchanged.
const std::string Last_Entry = "STR" + std::to_string(Built_In_Text_Count - 1) + " = x";

// The strings are not owned: the pointers must stay valid as long as the case list is used.
struct Line_Case {
    const char* what;
    const char* lines;                      // UTF-8, one language file line per "\n"
    // An empty map means that the lines must leave the whole table as it was.
    std::map<int, const char*> changed;     // entries that differ from the built-in texts afterwards
};

// The character before the first equals sign is not part of the index: "STR15= New" sets entry 1,
// and "STR7=x" has no index left. The text is cut at the remark, then trimmed, then cut at the
// pilcrows, so "\xB6 a /#/ b \xB6" becomes "\xB6 a" and finally " a". 4294967311 is 2^32 + 15 and
// -4294967281 is 15 - 2^32; kept in 32 bits, both would wrap to 15 and wrongly set that entry.
const std::vector<Line_Case> Line_Cases = {
    {"entry form", "STR015 = New", {{15, "New"}}},
    {"without the blank the index loses its last digit", "STR15= New", {{1, "New"}}},
    {"one digit without a blank leaves no index", "STR7=x", {}},
    {"STR must be upper case", "str015 = New\nStr015 = New", {}},
    {"leading blanks are trimmed before the STR test", "  STR015 = New", {{15, "New"}}},
    {"tabs and control characters are trimmed", "\t\x01STR015 = New\t\x1F", {{15, "New"}}},
    {"index past the table", Past_The_Table.c_str(), {}},
    {"negative index", "STR-1 = x", {}},
    {"last entry of the original table", "STR132 = x", {{132, "x"}}},
    {"last entry", Last_Entry.c_str(), {{Built_In_Text_Count - 1, "x"}}},
    {"first entry", "STR000 = x", {{0, "x"}}},
    {"blanks around the index", "STR 015  = x", {{15, "x"}}},
    {"plus sign", "STR+15 = x", {{15, "x"}}},
    {"index not a number", "STRabc = x\nSTR0x1F = x\nSTR1 5 = x\nSTR1.5 = x\nSTR = x\nSTR=x", {}},
    {"index that only wraps into range", "STR4294967311 = x\nSTR-4294967281 = x", {}},
    {"line without equals sign", "STR015 New\nSTR015", {}},
    {"further equals signs belong to the text", "STR020 = a = b\nSTR021 == c", {{20, "a = b"}, {21, "= c"}}},
    {"remark cut and trimmed", "STR020 = Set /#/ main window", {{20, "Set"}}},
    {"pilcrow keeps outer blanks", "STR094 = \xC2\xB6 Hardware Type \xC2\xB6 /#/ group", {{94, " Hardware Type "}}},
    {"lone pilcrow empties the entry", "STR009 = \xC2\xB6", {{9, ""}}},
    {"no text leaves the entry", "STR009 =\nSTR010 =   ", {}},
    {"text that is only a remark leaves the entry", "STR005 = /#/ note", {}},
    {"later line wins", "STR005 = First\nSTR005 = Second", {{5, "Second"}}},
    {"later empty line does not erase", "STR005 = First\nSTR005 =\nSTR005 = /#/", {{5, "First"}}},
    {"text ends at the second pilcrow", "STR010 = \xC2\xB6" "a \xC2\xB6 b", {{10, "a "}}},
    {"pilcrow inside the text ends it", "STR010 = a\xC2\xB6 b", {{10, "a"}}},
    {"opening pilcrow without a closing one", "STR010 = \xC2\xB6 open ", {{10, " open"}}},
    {"remark is cut before the pilcrows", "STR010 = \xC2\xB6 a /#/ b \xC2\xB6", {{10, " a"}}},
    {"only codes up to 32 are trimmed", "STR010 = \xC2\xA0x\xC2\xA0", {{10, "\xC2\xA0x\xC2\xA0"}}},
    {"inner blanks and tabs stay", "STR010 = a \t b", {{10, "a \t b"}}},
    {"other lines are ignored", "\n[Main window]\n/#/ STR010 = x\n; STR011 = y\nSTRING", {}},
};

} // namespace

TEST_F(Lng_File_Test, Applies_Each_Line_By_The_Rules)
{
    for (const Line_Case& line_case : Line_Cases) {
        SCOPED_TRACE(line_case.what);
        // Each case starts from the built-in texts again, so a change made by one cannot hide or
        // cause a failure in the next.
        SetUp();
        // The mark makes the reader take the lines as UTF-8. Without it, a pilcrow written as C2
        // B6 would arrive as two characters and the pilcrow cases would give other texts.
        Apply(Utf8_With_Mark(QString::fromUtf8(line_case.lines)));
        std::map<int, QString> changed;
        for (const auto& [index, text] : line_case.changed)
            changed[index] = QString::fromUtf8(text);
        // The whole table is compared, so a line that also changes an entry it does not name fails
        // its case.
        Expect_Table(changed);
    }
}
