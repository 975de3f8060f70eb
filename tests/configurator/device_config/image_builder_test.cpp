// The two configuration images built from the parameters, byte by byte.

#include "device_config/image_builder.h"
#include "device_config/par_gen_file.h"
#include "device_config_fixture.h"

#include "common/program_values.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace ParGenElement;
using ImageBuilderTest = DeviceConfigTest;

// The long image of the default parameter set, laid out by hand.
QByteArray Default_Long_Image()
{
    // All bytes not set below stay zero, so a field written to a wrong place shows up in the
    // comparison.
    QByteArray image(2048, '\0');
    image.replace(40, 4, QByteArray::fromHex("C0A80005"));
    image.replace(44, 4, QByteArray::fromHex("FFFFFF00"));
    // The default set does not use the gateway, and an unused gateway is stored as four FF bytes,
    // not as its octets.
    image.replace(48, 4, QByteArray::fromHex("FFFFFFFF"));
    // 2400 is 0x0960, stored with the low byte first. The speed is held twice, here and at 512.
    image.replace(508, 4, QByteArray::fromHex("60090000"));
    image.replace(512, 4, QByteArray::fromHex("60090000"));
    image[523] = 0x02;
    image[524] = 0x02;
    // The checksum adds up the bytes before it: address 365, mask 765, gateway 1020, the two
    // speeds 2 * (0x60 + 0x09) = 210 and the two parity bytes 4. That makes 2364, or 0x093C.
    image.replace(2044, 4, QByteArray::fromHex("3C090000"));
    return image;
}

QByteArray Default_Short_Image()
{
    // The short image is 300 bytes long and begins with the raw codes, speed 3 and parity 1, where
    // the long one holds converted values.
    return QByteArray::fromHex("0301") + QByteArray(298, '\0');
}

// Changes one element of the default set and builds in memory, without a file, so the conversions
// can be tested apart from the parser. The text still goes through Numeric_Reading, so words and
// huge numbers can be tried too.
ConfigurationImages Images_With(int element, const QString& text)
{
    ParGenTexts texts = To_Texts(ParameterSet{});
    texts[element] = text;
    return Build_Images(Numeric_Reading(All_Present(texts)));
}

// Starts from the full default set, so a test names only the elements it cares about and the file
// is still complete.
QByteArray ParGen_With(std::initializer_list<std::pair<int, QString>> changes)
{
    ParGenTexts texts = To_Texts(ParameterSet{});
    for (const auto& [element, text] : changes)
        texts[element] = text;
    return Format_ParGen(texts);
}

TEST_F(ImageBuilderTest, DefaultsGiveTheWorkedExampleByteForByte)
{
    Write_ParGen(Format_ParGen(To_Texts(ParameterSet{})));
    ConfigurationImages images;
    // The 2 is the hardware type of the default set, not a count of images or a status code.
    EXPECT_EQ(Build_Bin(ParGen_Path(), images), 2);
    EXPECT_EQ(images.Long_Image, Default_Long_Image());
    EXPECT_EQ(Number(images.Long_Image, 2044), 2364u);
    EXPECT_EQ(images.Short_Image, Default_Short_Image());
    EXPECT_TRUE(messages.empty());
}

TEST_F(ImageBuilderTest, GatewayInUseGivesItsOctetsAndChecksum1705)
{
    Write_ParGen(ParGen_With({{Ethernet_En_GAT, "1"}}));
    ConfigurationImages images;
    EXPECT_EQ(Build_Bin(ParGen_Path(), images), 2);
    QByteArray expected = Default_Long_Image();
    expected.replace(48, 4, QByteArray::fromHex("C0A80001"));
    // The gateway's bytes now add up to 192 + 168 + 0 + 1 = 361 instead of 1020, so the checksum
    // is 2364 - 1020 + 361 = 1705, or 0x06A9.
    expected.replace(2044, 4, QByteArray::fromHex("A9060000"));
    EXPECT_EQ(images.Long_Image, expected);
    EXPECT_EQ(Number(images.Long_Image, 2044), 1705u);
    EXPECT_EQ(images.Short_Image, Default_Short_Image());
}

struct SpeedCase {
    QString text;
    int shortByte;
    quint32 bitsPerSecond;
};

TEST(ImageConversions, SpeedCodesConvertForEachImage)
{
    // The two images treat an odd code differently. The short one keeps its low byte, so 263
    // (0x107) becomes 0x07. The long one looks at the whole number and gives 2400 for anything
    // outside 0 to 7, so 263 is not taken for code 7. A text that is no number falls back to code
    // 3 in both.
    const SpeedCase cases[] = {
        {"0", 0x00, 300},   {"1", 0x01, 600},   {"2", 0x02, 1200},   {"3", 0x03, 2400},
        {"4", 0x04, 4800},  {"5", 0x05, 9600},  {"6", 0x06, 19200},  {"7", 0x07, 38400},
        {"8", 0x08, 2400},  {"9", 0x09, 2400},  {"-1", 0xFF, 2400},  {"256", 0x00, 2400},
        {"263", 0x07, 2400}, {"-2147483648", 0x00, 2400}, {"fast", 0x03, 2400},
    };
    for (const SpeedCase& c : cases) {
        const ConfigurationImages images = Images_With(MBus_Baudrate, c.text);
        EXPECT_EQ(Byte(images.Short_Image, 0), c.shortByte) << c.text.toStdString();
        EXPECT_EQ(Number(images.Long_Image, 508), c.bitsPerSecond) << c.text.toStdString();
        // The long image holds the speed twice, and both places must follow the same code.
        EXPECT_EQ(Number(images.Long_Image, 512), c.bitsPerSecond) << c.text.toStdString();
    }
}

struct ParityCase {
    QString text;
    int shortByte;
    int longByte;
};

TEST(ImageConversions, ParityCodesConvertForEachImage)
{
    // The long image holds the code plus one, except that 0 stays 0. The code is cut to a byte
    // first: 256 becomes 0 and stays 0, where 257 cut afterwards would give 1. The sum is cut as
    // well, so 255 wraps round to 0.
    const ParityCase cases[] = {
        {"0", 0x00, 0x00}, {"1", 0x01, 0x02}, {"2", 0x02, 0x03},
        {"3", 0x03, 0x04}, {"254", 0xFE, 0xFF}, {"255", 0xFF, 0x00}, {"-1", 0xFF, 0x00}, {"256", 0x00, 0x00},
        {"odd", 0x01, 0x02},
    };
    for (const ParityCase& c : cases) {
        const ConfigurationImages images = Images_With(MBus_Parity, c.text);
        EXPECT_EQ(Byte(images.Short_Image, 1), c.shortByte) << c.text.toStdString();
        EXPECT_EQ(Byte(images.Long_Image, 523), c.longByte) << c.text.toStdString();
        EXPECT_EQ(Byte(images.Long_Image, 524), c.longByte) << c.text.toStdString();
    }
}

// The octets are valid in both halves, and only the switch differs, so the change in the four
// bytes can come from nothing else.
TEST_F(ImageBuilderTest, UnusedGatewayIsAllFFWhateverItsOctets)
{
    Write_ParGen(ParGen_With({{Ethernet_GAT1, "10"}, {Ethernet_GAT2, "0"}, {Ethernet_GAT3, "0"},
                              {Ethernet_GAT4, "1"}, {Ethernet_En_GAT, "0"}}));
    ConfigurationImages images;
    // This checks that a result came back, not that it is other than zero: a hardware type of 0
    // would pass as well.
    ASSERT_TRUE(Build_Bin(ParGen_Path(), images));
    EXPECT_EQ(images.Long_Image.mid(48, 4), QByteArray::fromHex("FFFFFFFF"));

    // The switch now holds a word instead of a number, and the gateway counts as in use. It does
    // not fall back to the unused gateway of the default set.
    Write_ParGen(ParGen_With({{Ethernet_GAT1, "10"}, {Ethernet_GAT2, "0"}, {Ethernet_GAT3, "0"},
                              {Ethernet_GAT4, "1"}, {Ethernet_En_GAT, "yes"}}));
    ASSERT_TRUE(Build_Bin(ParGen_Path(), images));
    EXPECT_EQ(images.Long_Image.mid(48, 4), QByteArray::fromHex("0A000001"));
}

TEST_F(ImageBuilderTest, EveryFieldLandsAtItsOffsetAndTheChecksumSumsTheRest)
{
    // Nearly every byte gets a value of its own, so swapped octets would be noticed. 260 and -1
    // don't fit a byte and keep their low eight bits, 0x04 and 0xFF.
    Write_ParGen(ParGen_With({{Ethernet_IP1, "1"}, {Ethernet_IP2, "2"}, {Ethernet_IP3, "3"}, {Ethernet_IP4, "260"},
                              {Ethernet_SM1, "255"}, {Ethernet_SM2, "254"}, {Ethernet_SM3, "-1"}, {Ethernet_SM4, "128"},
                              {Ethernet_GAT1, "255"}, {Ethernet_GAT2, "255"}, {Ethernet_GAT3, "255"},
                              {Ethernet_GAT4, "254"}, {Ethernet_En_GAT, "1"}, {MBus_Baudrate, "7"},
                              {MBus_Parity, "2"}}));
    ConfigurationImages images;
    ASSERT_TRUE(Build_Bin(ParGen_Path(), images));
    QByteArray expected(2048, '\0');
    expected.replace(40, 12, QByteArray::fromHex("01020304FFFEFF80FFFFFFFE"));
    // 38400 is 0x9600, so with the low byte first each copy reads 00 96 00 00.
    expected.replace(508, 8, QByteArray::fromHex("0096000000960000"));
    expected[523] = 0x03;
    expected[524] = 0x03;
    quint32 sum = 0;
    // The sum stops at 2044, where the checksum itself begins; the checksum is not part of what it
    // adds up.
    for (int i = 0; i < 2044; ++i)
        sum += Byte(expected, i);
    EXPECT_EQ(Number(images.Long_Image, 2044), sum);
    // The checksum was compared on its own just above. Copying it in lets one comparison cover all
    // 2048 bytes, including those that must stay zero.
    expected.replace(2044, 4, images.Long_Image.mid(2044, 4));
    EXPECT_EQ(images.Long_Image, expected);
    EXPECT_EQ(images.Short_Image, QByteArray::fromHex("0702") + QByteArray(298, '\0'));
}

struct HardwareCase {
    QByteArray document;
    int expected;
};

TEST_F(ImageBuilderTest, ReturnsTheHardwareTypeWhichChangesNeitherImage)
{
    // The type is handed back as read, even when no such type is likely, as with 5 or -3. Where no
    // 32-bit number can be read, or the element is missing, the answer is 2. The last document
    // opens with a comment ahead of the root and gives 2 as well, although its element says 0.
    const HardwareCase cases[] = {
        {ParGen_With({{Hardware_Type, "0"}}), 0},
        {ParGen_With({{Hardware_Type, "1"}}), 1},
        {ParGen_With({{Hardware_Type, "2"}}), 2},
        {ParGen_With({{Hardware_Type, "5"}}), 5},
        {ParGen_With({{Hardware_Type, "-3"}}), -3},
        {ParGen_With({{Hardware_Type, "RP-M"}}), 2},
        {ParGen_With({{Hardware_Type, "4294967296"}}), 2},
        {ParGen_Document("<MBus_Parity>1</MBus_Parity>"), 2},
        {"<!-- first --><GeneralParameter><Hardware_Type>0</Hardware_Type></GeneralParameter>", 2},
    };
    for (const HardwareCase& c : cases) {
        Write_ParGen(c.document);
        ConfigurationImages images;
        EXPECT_EQ(Build_Bin(ParGen_Path(), images), c.expected) << c.document.toStdString();
        EXPECT_EQ(images.Long_Image, Default_Long_Image()) << c.document.toStdString();
        EXPECT_EQ(images.Short_Image, Default_Short_Image()) << c.document.toStdString();
    }
    // Falling back to a default is silent: none of these documents may bring up a message box.
    EXPECT_TRUE(messages.empty());
}

TEST_F(ImageBuilderTest, WithoutParameterFileTheDefaultsAreBuiltNotWhatAnEarlierBuildLeft)
{
    // An earlier build of another configuration fills the program's buffers...
    Write_ParGen(ParGen_With({{Ethernet_IP1, "10"}, {MBus_Baudrate, "6"}, {MBus_Parity, "0"}, {Ethernet_En_GAT, "1"}}));
    // Without arguments Build_Bin takes the path from the program's values and fills the buffers
    // that Image_Buffers hands out, which outlive a single build.
    ASSERT_EQ(Build_Bin(), 2);
    // Makes sure that the buffers really hold something else, or the comparison after the second
    // build would prove nothing.
    ASSERT_NE(Image_Buffers().Long_Image, Default_Long_Image());

    // ...then a configuration without a parameter file is built.
    ASSERT_TRUE(QFile::remove(ParGen_Path()));
    EXPECT_EQ(Build_Bin(), 2);
    EXPECT_EQ(Image_Buffers().Long_Image, Default_Long_Image());
    EXPECT_EQ(Image_Buffers().Short_Image, Default_Short_Image());
    EXPECT_TRUE(messages.empty());
}

// A failed build must leave the buffers as the last good one filled them, so a half-read
// configuration can't be saved afterwards.
TEST_F(ImageBuilderTest, MalformedParameterFileStopsTheBuildWithTheParsersMessage)
{
    Write_ParGen(ParGen_With({{MBus_Baudrate, "6"}}));
    ASSERT_EQ(Build_Bin(), 2);
    // A copy, not a reference: a reference would follow the buffers and compare them with
    // themselves.
    const ConfigurationImages before = Image_Buffers();

    // The address element is opened twice and never closed. The speed before it is well formed and
    // differs from the 6 built earlier, so taking over values before the whole file is read would
    // show in the images.
    Write_ParGen("<GeneralParameter>\n<MBus_Baudrate>5</MBus_Baudrate>\n<Ethernet_IP1>1<Ethernet_IP1>\n");
    EXPECT_EQ(Build_Bin(), std::nullopt);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Error);
    // The message's wording belongs to the parser, so only the parts that point to the place in
    // the file are checked.
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("line"))) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("column"))) << messages[0].text.toStdString();
    EXPECT_EQ(Image_Buffers().Long_Image, before.Long_Image);
    EXPECT_EQ(Image_Buffers().Short_Image, before.Short_Image);
}

TEST_F(ImageBuilderTest, SaveBinWritesBothImagesExactlyOverLongerFiles)
{
    const QString longPath = Path(QStringLiteral("bin/bank_K.bin"));
    const QString shortPath = Path(QStringLiteral("bin/bank_A.bin"));
    // Both old files are longer than the 2048 and 300 bytes to be written. If saving wrote over
    // them without cutting them off, the rest of the old contents would remain.
    Write(longPath, QByteArray(5000, 'x'));
    Write(shortPath, QByteArray(700, 'y'));
    ConfigurationImages images;
    ASSERT_TRUE(Build_Bin(ParGen_Path(), images));
    EXPECT_TRUE(Save_Bin(folder.path(), images));
    EXPECT_EQ(Read(longPath), Default_Long_Image());
    EXPECT_EQ(Read(shortPath), Default_Short_Image());
    EXPECT_TRUE(messages.empty());
}

TEST_F(ImageBuilderTest, SaveBinMakesTheMissingBinFolder)
{
    // The fixture makes this folder for every test, so it has to be removed to reach the case
    // where Save_Bin creates it.
    ASSERT_TRUE(QDir(Path(QStringLiteral("bin"))).removeRecursively());
    ASSERT_TRUE(Build_Bin());
    EXPECT_TRUE(Save_Bin());
    EXPECT_EQ(Read(Path(QStringLiteral("bin/bank_K.bin"))), Default_Long_Image());
    EXPECT_EQ(Read(Path(QStringLiteral("bin/bank_A.bin"))), Default_Short_Image());
    EXPECT_TRUE(messages.empty());
}

TEST_F(ImageBuilderTest, SaveBinThatCannotWriteReportsEachFileAndFails)
{
    // A file named "bin" blocks the folder for any user, root included.
    ASSERT_TRUE(QDir(Path(QStringLiteral("bin"))).removeRecursively());
    Write(Path(QStringLiteral("bin")), "not a folder");
    ASSERT_TRUE(Build_Bin());
    EXPECT_FALSE(Save_Bin());
    // Two messages, the long image's first: the first failure does not keep the second file from
    // being tried and reported.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(messages[0].text.contains(Path(QStringLiteral("bin/bank_K.bin")))) << messages[0].text.toStdString();
    EXPECT_EQ(messages[1].kind, MessageKind::Error);
    EXPECT_TRUE(messages[1].text.contains(Path(QStringLiteral("bin/bank_A.bin")))) << messages[1].text.toStdString();
    // The file in the way belongs to somebody else and must be neither replaced nor emptied.
    EXPECT_EQ(Read(Path(QStringLiteral("bin"))), "not a folder");
}

// The two writes stand apart: the result is false if one fails, but the other file still gets its
// full contents.
TEST_F(ImageBuilderTest, SaveBinStillWritesTheShortImageWhenTheLongOneFails)
{
    // A folder in the long image's place cannot be replaced by a file.
    ASSERT_TRUE(QDir(Path(QStringLiteral("bin"))).mkpath(QStringLiteral("bank_K.bin/inside")));
    ASSERT_TRUE(Build_Bin());
    EXPECT_FALSE(Save_Bin());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(messages[0].text.contains(Path(QStringLiteral("bin/bank_K.bin")))) << messages[0].text.toStdString();
    EXPECT_EQ(Read(Path(QStringLiteral("bin/bank_A.bin"))), Default_Short_Image());
    // Also shows that the failed write left no temporary file behind in the folder.
    EXPECT_EQ(QDir(Path(QStringLiteral("bin"))).entryList(QDir::Files), QStringList{QStringLiteral("bank_A.bin")});
}

TEST_F(ImageBuilderTest, SaveBinWithoutActiveConfigurationWritesNothing)
{
    // An empty folder path is how the program says that no configuration is active. It is caught
    // before either file is tried, so there is one message, not one for each image.
    Program_Values().Project_Dir.clear();
    EXPECT_FALSE(Save_Bin());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Error! Project not Valid"));
}

}  // namespace
