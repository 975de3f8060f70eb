// The parameters dialog's rules on the values its controls hold.

#include "device_config/dialog_checks.h"

#include <gtest/gtest.h>

namespace {

// Sets the Ethernet model and a used gateway, the combination in which all twelve octets are
// checked.
ParameterTexts Ethernet_Values()
{
    ParameterTexts values;
    values.Hardware_Type = Hardware_Type_Ethernet;
    values.Ethernet_IP = {"192", "168", "0", "5"};
    values.Ethernet_SM = {"255", "255", "255", "0"};
    values.Ethernet_GAT = {"192", "168", "0", "1"};
    values.Ethernet_En_GAT = true;
    return values;
}

// Maps a position to its text: the row changes every four positions and the remainder picks the
// octet, so position 6 is the third mask octet. The reference allows the caller to change the
// value in place.
QString& Octet(ParameterTexts& values, int position)
{
    std::array<QString, 4>& row = position < 4 ? values.Ethernet_IP : position < 8 ? values.Ethernet_SM : values.Ethernet_GAT;
    return row[position % 4];
}

TEST(DialogChecks, EachOctetIsCheckedInItsPlace)
{
    // Spoils one octet at a time, which shows that none is skipped and that each is reported under
    // its own position.
    for (int position = 0; position < Checked_Octet_Count; ++position) {
        ParameterTexts values = Ethernet_Values();
        Octet(values, position) = "256";
        EXPECT_EQ(First_Failing_Octet(values), position) << position;
    }
}

// A sign and leading zeros are accepted as long as the value is in range. Blanks around the
// digits, hexadecimal and fractions are not.
TEST(DialogChecks, OnlyDecimalNumbersFrom0To255Pass)
{
    const struct {
        const char* text;
        bool passes;
    } cases[] = {
        {"0", true}, {"255", true}, {"+7", true}, {"007", true},
        {"256", false}, {"-1", false}, {"", false}, {"x", false}, {" 1", false}, {"1 ", false},
        {"0x10", false}, {"1.0", false}, {"99999999999", false},
    };
    for (const auto& c : cases) {
        ParameterTexts values = Ethernet_Values();
        values.Ethernet_SM[2] = QString::fromLatin1(c.text);
        // The third mask octet has position 4 + 2 = 6; nullopt means that nothing failed.
        EXPECT_EQ(First_Failing_Octet(values), c.passes ? std::nullopt : std::optional<int>(6)) << c.text;
    }
}

// Positions 1 and 4 are both wrong, and the lower one is reported.
TEST(DialogChecks, FirstFailingOctetWins)
{
    ParameterTexts values = Ethernet_Values();
    values.Ethernet_IP[1] = "256";
    values.Ethernet_SM[0] = "x";
    EXPECT_EQ(First_Failing_Octet(values), 1);
}

// The same bad gateway passes while unused. Once used it fails at 8, the position of its first
// octet.
TEST(DialogChecks, GatewayCountsOnlyWhenUsed)
{
    ParameterTexts values = Ethernet_Values();
    values.Ethernet_GAT = {"999", "x", "", "-5"};
    values.Ethernet_En_GAT = false;
    EXPECT_EQ(First_Failing_Octet(values), std::nullopt);
    values.Ethernet_En_GAT = true;
    EXPECT_EQ(First_Failing_Octet(values), 8);
}

// Only the Ethernet model is checked. The two serial types, no selection (-1) and an unknown type
// (5) let even "abc" through.
TEST(DialogChecks, SerialModelsAndNoModelAreNotChecked)
{
    for (int hardwareType : {0, 1, -1, 5}) {
        ParameterTexts values = Ethernet_Values();
        values.Hardware_Type = hardwareType;
        values.Ethernet_IP[0] = "abc";
        EXPECT_EQ(First_Failing_Octet(values), std::nullopt) << hardwareType;
    }
}

// Storing does not depend on the checks: bad octets, an empty text and -1 for no selected model
// are passed on unchanged.
TEST(DialogChecks, StoredTextsAreTheControlsAsTheyStand)
{
    ParameterTexts values = Ethernet_Values();
    values.Hardware_Type = -1;
    values.MBus_Baudrate = 7;
    values.MBus_Parity = 0;
    values.Ethernet_IP = {"abc", " 1", "", "300"};
    values.Ethernet_En_GAT = false;
    const ParGenTexts texts = Dialog_ParGen_Texts(values);
    const ParGenTexts expected = {"-1", "7", "0", "abc", " 1", "", "300", "255", "255", "255", "0",
                                  "192", "168", "0", "1", "0"};
    EXPECT_EQ(texts, expected);
    // The flag is the one value translated from a tick into a text, "0" or "1".
    values.Ethernet_En_GAT = true;
    EXPECT_EQ(Dialog_ParGen_Texts(values)[ParGenElement::Ethernet_En_GAT], "1");
}

}  // namespace
