// Parameters written, built into images and read back give what was written.

#include "device_config/image_builder.h"
#include "device_config/image_reader.h"
#include "device_config/par_gen_file.h"
#include "device_config_fixture.h"

#include "common/program_values.h"

#include <gtest/gtest.h>

namespace {

using namespace ParGenElement;
using RoundTripTest = DeviceConfigTest;

// What a read-back gives for a parameter file written from `set`: the long image carries all but
// unused gateway octets, the short image only speed and parity.
ParGenTexts Expected_After_Read_Back(const ParameterSet& set)
{
    // Starts from the full set and overwrites just the values that the image does not carry.
    ParameterSet expected = set;
    if (set.Hardware_Type == Hardware_Type_Ethernet) {
        if (!set.Ethernet_En_GAT)
            expected.Ethernet_GAT = {set.Ethernet_IP[0], set.Ethernet_IP[1], set.Ethernet_IP[2], 1};
    } else {
        expected.Ethernet_IP = {192, 168, 0, 5};
        expected.Ethernet_SM = {255, 255, 255, 255};
        expected.Ethernet_GAT = {192, 168, 0, 1};
        expected.Ethernet_En_GAT = false;
    }
    return To_Texts(expected);
}

// Saves the set as the dialog would, builds and writes the images as an update would, then reads
// back the image the updater of that hardware type would return, as the update dialog would.
ParGenTexts Build_Then_Read_Back(const ParameterSet& set)
{
    EXPECT_TRUE(Save_ParGen(To_Texts(set)));
    EXPECT_EQ(Build_Bin(), set.Hardware_Type);
    EXPECT_TRUE(Save_Bin());
    const QString image = Join_Path(Join_Path(Program_Values().Project_Dir, QStringLiteral("bin")),
                                    set.Hardware_Type == Hardware_Type_Ethernet ? QStringLiteral("bank_K.bin")
                                                                                : QStringLiteral("bank_A.bin"));
    EXPECT_TRUE(Bin_To_ParGen(image, set.Hardware_Type));
    const LoadedParGen loaded = Load_ParGen();
    EXPECT_EQ(loaded.state, ParGenState::Loaded);
    ParGenTexts texts;
    for (int i = 0; i < ParGenElement::Count; ++i)
        texts[i] = loaded.texts[i].value_or(QStringLiteral("<missing>"));
    return texts;
}

// Goes through 3 hardware types, 8 speeds, 3 parities and both gateway states, 144 sets in all.
TEST_F(RoundTripTest, EveryParameterSetReadsBackAsWritten)
{
    // Makes the addresses differ from set to set, so an image left over from the previous round
    // would be noticed. It reaches 144 at most, so variant, 255 - variant and variant + 1 all fit
    // into a byte.
    int variant = 0;
    for (int hardwareType : {0, 1, 2}) {
        for (int speed = 0; speed < 8; ++speed) {
            for (int parity = 0; parity < 3; ++parity) {
                for (bool gateway : {false, true}) {
                    ++variant;
                    ParameterSet set;
                    set.Hardware_Type = hardwareType;
                    set.MBus_Baudrate = speed;
                    set.MBus_Parity = parity;
                    set.Ethernet_IP = {10, std::uint8_t(variant), std::uint8_t(255 - variant), 254};
                    set.Ethernet_SM = {255, 255, std::uint8_t(variant % 2 ? 0 : 255), 0};
                    set.Ethernet_GAT = {10, std::uint8_t(variant), 0, std::uint8_t(variant + 1)};
                    set.Ethernet_En_GAT = gateway;

                    messages.clear();
                    const ParGenTexts back = Build_Then_Read_Back(set);
                    const ParGenTexts expected = Expected_After_Read_Back(set);
                    EXPECT_EQ(back, expected) << "written: " << Describe(To_Texts(set)).toStdString()
                                              << "\nread back: " << Describe(back).toStdString();
                    // The read-back reports its success as the single message; a failure in an
                    // earlier step would add another.
                    ASSERT_EQ(messages.size(), 1u);
                    EXPECT_EQ(messages[0].text, QStringLiteral("Finish to read configuration"));
                }
            }
        }
    }
}

// After one pass through the image, the regenerated parameter file must be equivalent to the first
// one for building. The gateway is in use here, so its octets are carried and not derived.
TEST_F(RoundTripTest, ReadBackFileBuildsTheSameImages)
{
    ParameterSet set;
    set.Ethernet_IP = {172, 16, 4, 9};
    set.Ethernet_GAT = {172, 16, 4, 1};
    set.Ethernet_En_GAT = true;
    set.MBus_Baudrate = 6;
    set.MBus_Parity = 2;
    // Called for its effect on the active parameter file; the returned texts are not needed.
    Build_Then_Read_Back(set);
    // Kept as a copy, because the next Build_Bin fills the same buffers again.
    const ConfigurationImages first = Image_Buffers();
    // The set leaves the hardware type at its default, 2.
    ASSERT_EQ(Build_Bin(), 2);
    EXPECT_EQ(Image_Buffers().Long_Image, first.Long_Image);
    EXPECT_EQ(Image_Buffers().Short_Image, first.Short_Image);
}

}  // namespace
