// The parameter file's texts read as numbers and as typed texts.

#include "device_config/parameter_set.h"
#include "device_config_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace ParGenElement;

// Stored texts with one element set (or missing) and all others missing.
StoredParGenTexts With(int element, std::optional<QString> text)
{
    StoredParGenTexts stored;
    stored[element] = std::move(text);
    return stored;
}

// Spells out each default as a literal, so a changed default in ParameterSet is noticed here. The
// final comparison ties the reading of an empty store to a default-constructed set.
TEST(NumericReading, NothingStoredGivesTheDefaults)
{
    const ParameterSet set = Numeric_Reading(StoredParGenTexts{});
    EXPECT_EQ(set.Hardware_Type, 2);
    EXPECT_EQ(set.MBus_Baudrate, 3);
    EXPECT_EQ(set.MBus_Parity, 1);
    EXPECT_EQ(set.Ethernet_IP, (Octets{192, 168, 0, 5}));
    EXPECT_EQ(set.Ethernet_SM, (Octets{255, 255, 255, 0}));
    EXPECT_EQ(set.Ethernet_GAT, (Octets{192, 168, 0, 1}));
    EXPECT_FALSE(set.Ethernet_En_GAT);
    EXPECT_EQ(set, ParameterSet{});
}

// One stored text for Ethernet_IP2 and the number it must give; an unset text means the element is
// missing.
struct OctetCase {
    std::optional<QString> text;
    int expected;  // for the second address octet, whose default is 168
};

// A text that is a decimal int is cut to its low 8 bits: 300 is 256 + 44 and gives 44, and -1
// gives 255. A text that is no int at all gives the default 168. That is why 4294967296, whose low
// 8 bits are zero, gives 168 and not 0, and why a leading blank counts as no number.
TEST(NumericReading, OctetsKeepTheirLow8BitsOrTheDefault)
{
    const OctetCase cases[] = {
        {"0", 0},      {"255", 255}, {"256", 0},     {"-1", 255},        {"300", 44},
        {"+17", 17},   {"511", 255}, {"-256", 0},    {"2147483647", 255}, {"-2147483648", 0},
        {"abc", 168},  {"", 168},    {" 1", 168},    {"4294967296", 168}, {"1.5", 168},
        {std::nullopt, 168},
    };
    for (const OctetCase& c : cases) {
        const ParameterSet set = Numeric_Reading(With(Ethernet_IP2, c.text));
        EXPECT_EQ(set.Ethernet_IP[1], c.expected) << c.text.value_or("<missing>").toStdString();
        // The first octet is missing from the store, so it keeps its own default whatever the
        // second one holds.
        EXPECT_EQ(set.Ethernet_IP[0], 192);
    }
}

// Gives all twelve octets different values, so that two swapped elements or rows cannot go
// unnoticed.
TEST(NumericReading, EachOctetElementLandsInItsPlace)
{
    ParGenTexts texts = To_Texts(ParameterSet{});
    // Relies on the address, mask and gateway elements following each other without a gap from
    // Ethernet_IP1. The values 10 to 21 then fall into three rows of four.
    for (int i = 0; i < 12; ++i)
        texts[Ethernet_IP1 + i] = QString::number(10 + i);
    const ParameterSet set = Numeric_Reading(All_Present(texts));
    EXPECT_EQ(set.Ethernet_IP, (Octets{10, 11, 12, 13}));
    EXPECT_EQ(set.Ethernet_SM, (Octets{14, 15, 16, 17}));
    EXPECT_EQ(set.Ethernet_GAT, (Octets{18, 19, 20, 21}));
}

// One stored text for one of the three code elements, and the number both readings must give for
// it.
struct CodeCase {
    int element;
    std::optional<QString> text;
    int expected;
};

// Unlike octets, codes are neither cut nor checked for range: 9 and -1 come back unchanged
// although they name no known choice. Only a text that is no int, or a missing one, gives the
// default.
TEST(Readings, CodesAreDecimalIntegersOrTheDefault)
{
    const CodeCase cases[] = {
        {Hardware_Type, "0", 0},        {Hardware_Type, "1", 1},   {Hardware_Type, "5", 5},
        {Hardware_Type, "-1", -1},      {Hardware_Type, "abc", 2}, {Hardware_Type, "", 2},
        {Hardware_Type, std::nullopt, 2}, {Hardware_Type, "99999999999", 2},
        {MBus_Baudrate, "0", 0},        {MBus_Baudrate, "7", 7},   {MBus_Baudrate, "9", 9},
        {MBus_Baudrate, "-1", -1},      {MBus_Baudrate, "x", 3},   {MBus_Baudrate, std::nullopt, 3},
        {MBus_Parity, "0", 0},          {MBus_Parity, "2", 2},     {MBus_Parity, "ODD", 1},
        {MBus_Parity, std::nullopt, 1},
    };
    for (const CodeCase& c : cases) {
        const StoredParGenTexts stored = With(c.element, c.text);
        const ParameterSet numeric = Numeric_Reading(stored);
        const ParameterTexts shown = Text_Reading(stored);
        // The element number serves as the index here, so the order must match the enum and the
        // table may hold only these three elements.
        const int numericValue[] = {numeric.Hardware_Type, numeric.MBus_Baudrate, numeric.MBus_Parity};
        const int shownValue[] = {shown.Hardware_Type, shown.MBus_Baudrate, shown.MBus_Parity};
        const std::string label = std::string(ParGen_Element_Names[c.element]) + " "
                                  + c.text.value_or("<missing>").toStdString();
        EXPECT_EQ(numericValue[c.element], c.expected) << label;
        EXPECT_EQ(shownValue[c.element], c.expected) << label;
    }
}

// The same stored flag as seen by the two readings.
struct GatewayCase {
    std::optional<QString> text;
    bool textReading;
    bool numericReading;
};

// The text reading sets the flag for exactly "1". The numeric reading sets it for any present text
// other than exactly "0", so an empty text, "00" and "-0" all count as set. The two agree on a
// missing element, "0" and "1".
TEST(Readings, GatewayFlagDiffersBetweenTheTwoReadings)
{
    const GatewayCase cases[] = {
        {std::nullopt, false, false},
        {"1", true, true},
        {"0", false, false},
        {"yes", false, true},
        {"", false, true},
        {" 1", false, true},
        {"01", false, true},
        {"00", false, true},
        {"-0", false, true},
    };
    for (const GatewayCase& c : cases) {
        const StoredParGenTexts stored = With(Ethernet_En_GAT, c.text);
        const std::string label = c.text.value_or("<missing>").toStdString();
        EXPECT_EQ(Text_Reading(stored).Ethernet_En_GAT, c.textReading) << label;
        EXPECT_EQ(Numeric_Reading(stored).Ethernet_En_GAT, c.numericReading) << label;
    }
}

// Mixes stored and missing octets within a row, since the fallback works octet by octet and not
// for a whole address.
TEST(TextReading, OctetsAreShownAsStoredAndMissingOnesAsTheirDefaults)
{
    StoredParGenTexts stored;
    stored[Ethernet_IP1] = QStringLiteral("300");
    stored[Ethernet_IP2] = QStringLiteral("abc");
    // A null QString inside the optional is still a present text. It must be shown as empty and
    // not be replaced by the default 0.
    stored[Ethernet_SM4] = QString();
    stored[Ethernet_GAT3] = QStringLiteral(" 7 ");
    const ParameterTexts shown = Text_Reading(stored);
    EXPECT_EQ(shown.Ethernet_IP, (std::array<QString, 4>{"300", "abc", "0", "5"}));
    EXPECT_EQ(shown.Ethernet_SM, (std::array<QString, 4>{"255", "255", "255", ""}));
    EXPECT_EQ(shown.Ethernet_GAT, (std::array<QString, 4>{"192", "168", " 7 ", "1"}));
    EXPECT_EQ(shown.Hardware_Type, 2);
    EXPECT_EQ(shown.MBus_Baudrate, 3);
    EXPECT_EQ(shown.MBus_Parity, 1);
    EXPECT_FALSE(shown.Ethernet_En_GAT);
}

// Two million digits must neither be shortened in the text reading nor overflow in a number. Both
// readings treat the speed as no number and give 3.
TEST(TextReading, HugeTextsStayAsTheyAreAndReadAsNoNumber)
{
    const QString huge(2'000'000, QLatin1Char('7'));
    StoredParGenTexts stored;
    stored[Ethernet_IP4] = huge;
    stored[MBus_Baudrate] = huge;
    EXPECT_EQ(Text_Reading(stored).Ethernet_IP[3], huge);
    EXPECT_EQ(Text_Reading(stored).MBus_Baudrate, 3);
    EXPECT_EQ(Numeric_Reading(stored).Ethernet_IP[3], 5);
    EXPECT_EQ(Numeric_Reading(stored).MBus_Baudrate, 3);
}

// Values carry no sign, leading zeros or padding, and the flag becomes "1" or "0", the two texts
// on which both readings agree.
TEST(ToTexts, WritesPlainDecimalDigits)
{
    ParameterSet set;
    set.Hardware_Type = 0;
    set.MBus_Baudrate = 255;
    set.MBus_Parity = 2;
    set.Ethernet_IP = {10, 1, 2, 3};
    set.Ethernet_En_GAT = true;
    // The mask and gateway were not set above, so their texts are the defaults of ParameterSet.
    const ParGenTexts expected = {"0", "255", "2", "10", "1", "2", "3", "255", "255", "255", "0",
                                  "192", "168", "0", "1", "1"};
    EXPECT_EQ(To_Texts(set), expected);
    set.Ethernet_En_GAT = false;
    EXPECT_EQ(To_Texts(set)[Ethernet_En_GAT], "0");
}

}  // namespace
