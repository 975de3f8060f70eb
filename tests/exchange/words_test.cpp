// The words both programs use for the operations and the status lines.

#include "exchange/operation_words.h"
#include "exchange/status_words.h"

#include <gtest/gtest.h>

namespace {

TEST(OperationWords, EachPlaceTakesItsOwnWordOrNoInEitherCase)
{
    // The flags stand in the order of the words: firmware write, firmware read, project write,
    // project read. A false flag still takes its place as NO, so there are always four words.
    EXPECT_EQ(Operation_Words({true, true, true, true}), "FW FR PW PR");
    EXPECT_EQ(Operation_Words({false, false, false, true}), "NO NO NO PR");
    EXPECT_EQ(Operation_Words({true, false, true, false}), "FW NO PW NO");
    const struct {
        Operation place;
        const char* word;
        // Three answers: true for the place's own word, false for NO, and nullopt for anything
        // else, including the right word of another place, such as FR where FW belongs.
        std::optional<bool> read;
    } cases[] = {
        {Operation::Firmware_Write, "FW", true},  {Operation::Firmware_Write, "fw", true},
        {Operation::Firmware_Write, "Fw", true},  {Operation::Firmware_Write, "NO", false},
        {Operation::Firmware_Write, "no", false}, {Operation::Firmware_Write, "FR", std::nullopt},
        {Operation::Firmware_Read, "FR", true},   {Operation::Project_Write, "pw", true},
        {Operation::Project_Read, "PR", true},    {Operation::Project_Read, "PW", std::nullopt},
        {Operation::Project_Write, "PWW", std::nullopt}, {Operation::Project_Write, "P", std::nullopt},
        {Operation::Project_Write, "", std::nullopt},    {Operation::Project_Write, " PW", std::nullopt},
        // Only ASCII letters change case: a dotless i or a long s is no letter of a word.
        {Operation::Project_Read, "p\xC5\xBF", std::nullopt}, {Operation::Firmware_Write, "f\xC4\xB1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read_Operation_Word(c.place, c.word), c.read) << c.word;
}

TEST(StatusWords, ALineIsItsCaptionAndItsWord)
{
    EXPECT_EQ(Status_Line_Text(Status_Line::Init, Status_Word::Ok), "INIT : OK");
    EXPECT_EQ(Status_Line_Text(Status_Line::Firmware, Status_Word::Write_In_Progress), "FIRMWARE : Write in Progress...");
    EXPECT_EQ(Status_Line_Text(Status_Line::Project, Status_Word::Not_Run), "PROJECT : Not Run");
    // The three captions differ in length, so the word has to be found by the separator and not at
    // a fixed position.
    for (const Status_Line line : {Status_Line::Init, Status_Line::Firmware, Status_Line::Project})
        EXPECT_EQ(Status_Line_Word(Status_Line_Text(line, Status_Word::Firmware_Not_Found)), Status_Word::Firmware_Not_Found);
    EXPECT_EQ(Status_Line_Word("OK"), "OK") << "a word without its caption";
    EXPECT_EQ(Status_Line_Word(""), "");
    // The cut is made at the first " : ". Cutting at the last one would give "b" and lose part of
    // the text.
    EXPECT_EQ(Status_Line_Word("PROJECT : a : b"), "a : b");
}

}  // namespace
