// The built-in English texts of the text table.

#include "lng_file_test_support.h"

#include "localisation/built_in_texts.h"
#include "localisation/language.h"

#include <gtest/gtest.h>
#include <map>

TEST(Built_In_Texts, Load_Default_Texts_Replaces_The_Whole_Table)
{
    ProgramValues values;
    // Stale entries that a loader adding to the table, in place of replacing it, would leave
    // behind.
    values.Texts = QStringList(200, QStringLiteral("left over"));
    Load_Default_Texts(values);
    // The count is stored apart from the list, so both have to match the number of built-in texts.
    EXPECT_EQ(values.Texts_Count, Built_In_Text_Count);
    // Stops the test on a wrong size, before entry 132 is read from the list.
    ASSERT_EQ(values.Texts.size(), Built_In_Text_Count);
    EXPECT_EQ(values.Texts.first(), "Begin");
    EXPECT_EQ(values.Texts[132], "Parity") << "the last of the original table";
    EXPECT_FALSE(values.Texts.contains(QStringLiteral("left over")));
}

// Blanks at either end and the misspellings belong to the texts the windows show.
TEST(Built_In_Texts, Keep_Their_Blanks_And_Spelling)
{
    ProgramValues values;
    Load_Default_Texts(values);
    // Keyed by index, because the texts are looked up by number: one entry added or removed in the
    // middle would shift all those after it. Blanks matter where a text is a piece of a longer
    // one, as with "Page " and " / ".
    const std::map<int, const char*> expected = {
        {9, "None Configuration Opened "},
        {10, "Use Step1 to open or create new configuration"},
        {11, "Opened Configuration of the Converter : "},
        {19, "New Version Available. Click Here for more Details"},
        {22, "Define COB"},
        {24, "Define COB"},
        {35, "List of Avaliable Configurations"},
        {42, "Selected Language : "},
        {43, "Page "},
        {44, " / "},
        {54, "Do you want to change the Language from "},
        {55, " to "},
        {56, "?"},
        {57, "Update Firmware from Etherner (UDP)"},
        {58, "Insert the IP Address of "},
        {94, " Hardware Type "},
        {95, " M-Bus "},
        {98, " Ethernet "},
        {104, "Error Ethernet!! IP Address 1 must be between 0 and 255"},
        {115, "Error Ethernet!! GATEWAY IP 4 must be between 0 and 255"},
        {117, "Do you want to overvrite the current configuration?"},
        {118, "Create a new configuration before to donwload it"},
        {121, "Download Configuration from Etherner (UDP)"},
        {124, "Download Select Hardware "},
        {125, "Download Select Hardware "},
        {128, " Hardware Type "},
        {129, " Serial "},
        {130, "Auto Baudrate"},
        {132, "Parity"},
    };
    // The comparison is exact, so a trimmed blank or a corrected spelling fails and the message
    // names the entry.
    for (const auto& [index, text] : expected)
        EXPECT_EQ(values.Texts[index], QString::fromLatin1(text)) << "entry " << index;
}

// Each window has its own index for the texts that repeat.
TEST(Built_In_Texts, Repeat_Where_Windows_Need_Their_Own_Index)
{
    ProgramValues values;
    Load_Default_Texts(values);
    // The same word is kept at five places; merging them would move every later index.
    for (int index : {28, 36, 50, 92, 126})
        EXPECT_EQ(values.Texts[index], "OK") << "entry " << index;
    for (int index : {29, 37, 51, 61, 86, 93, 127})
        EXPECT_EQ(values.Texts[index], "Cancel") << "entry " << index;
    // Whole entries are counted, not parts of them. With the loops above this proves that the
    // listed places are the only ones: five for OK and seven for Cancel.
    EXPECT_EQ(values.Texts.count(QStringLiteral("OK")), 5);
    EXPECT_EQ(values.Texts.count(QStringLiteral("Cancel")), 7);
}
