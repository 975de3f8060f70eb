// A configuration image brought back from a device, read into the parameter file.

#include "device_config/image_builder.h"
#include "device_config/image_reader.h"
#include "device_config/par_gen_file.h"
#include "device_config_fixture.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace ParGenElement;
using ImageReaderTest = DeviceConfigTest;

// The parameter file that stands in the configuration before a read-back.
const QByteArray Previous_ParGen = Format_ParGen(
    {"1", "6", "2", "10", "20", "30", "40", "255", "0", "0", "0", "10", "20", "30", "1", "1"});

QByteArray Default_Long_Image()
{
    return Build_Images(ParameterSet{}).Long_Image;
}

// Stores the speed as little-endian bytes at offsets 508 to 511, whatever the host's byte order,
// so the image must hold at least 512 bytes.
void Put_Speed(QByteArray& image, quint32 bitsPerSecond)
{
    qToLittleEndian(bitsPerSecond, image.data() + 508);
}

class ReadBack : public ImageReaderTest {
protected:
    void SetUp() override
    {
        ImageReaderTest::SetUp();
        Write_ParGen(Previous_ParGen);
    }

    // Reads `image` back for `hardwareType`; the texts of the parameter file it leaves.
    StoredParGenTexts Read_Back(const QByteArray& image, int hardwareType)
    {
        Write(Image_Path(), image);
        // The Expect checks want exactly one message, so those of an earlier round in a loop must
        // go first.
        messages.clear();
        written = Bin_To_ParGen(Image_Path(), hardwareType, ParGen_Path());
        return Load_ParGen(ParGen_Path()).texts;
    }

    QString Image_Path() const { return Path(QStringLiteral("image.bin")); }

    void Expect_Finished() const
    {
        EXPECT_TRUE(written);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, MessageKind::Information);
        EXPECT_EQ(messages[0].text, QStringLiteral("Finish to read configuration"));
    }

    // A refusal must leave the old file byte for byte, so a test that has replaced it has to write
    // Previous_ParGen again before relying on this.
    void Expect_Refused() const
    {
        EXPECT_FALSE(written);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, MessageKind::Error);
        EXPECT_EQ(messages[0].text, QStringLiteral("Error in the file of configuration"));
        EXPECT_EQ(Read(ParGen_Path()), Previous_ParGen);
    }

    bool written = false;
};

TEST_F(ReadBack, LongImageOfTheDefaultsGivesTheDefaultTextsWithGatewayUnused)
{
    const StoredParGenTexts texts = Read_Back(Default_Long_Image(), 2);
    Expect_Finished();
    EXPECT_EQ(texts, All_Present({"2", "3", "1", "192", "168", "0", "5", "255", "255", "255", "0",
                                  "192", "168", "0", "1", "0"}));
}

TEST_F(ReadBack, LongImageWithoutGatewayOffersTheDevicesNetworkWithHostOne)
{
    QByteArray image = Default_Long_Image();
    image.replace(40, 4, QByteArray::fromHex("0A010203"));
    const StoredParGenTexts texts = Read_Back(image, 2);
    Expect_Finished();
    EXPECT_EQ(texts, All_Present({"2", "3", "1", "10", "1", "2", "3", "255", "255", "255", "0",
                                  "10", "1", "2", "1", "0"}));
}

TEST_F(ReadBack, LongImageWithAnyNonFFGatewayByteUsesTheGateway)
{
    // A gateway is unused only when all four bytes are FF. One other byte at either end makes it
    // count, and so does 0.0.0.0.
    const QByteArray gateways[] = {QByteArray::fromHex("FFFFFFFE"), QByteArray::fromHex("00000000"),
                                   QByteArray::fromHex("7FFFFFFF"), QByteArray::fromHex("0A000001")};
    for (const QByteArray& gateway : gateways) {
        QByteArray image = Default_Long_Image();
        image.replace(48, 4, gateway);
        const StoredParGenTexts texts = Read_Back(image, 2);
        Expect_Finished();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(texts[Ethernet_GAT1 + i], QString::number(static_cast<unsigned char>(gateway[i])));
        EXPECT_EQ(texts[Ethernet_En_GAT], "1") << gateway.toHex().toStdString();
    }
}

struct LongSpeedCase {
    quint32 bitsPerSecond;
    QString code;
};

TEST_F(ReadBack, LongImageSpeedsBecomeCodes)
{
    // The known speeds double from 300, so code n means 300 times 2 to the power n, up to 7 for
    // 38400. Others fall back to 3, the code of 2400. The last case, 65836, has 300 in its low 16
    // bits and would give 0 if the upper half were dropped.
    const LongSpeedCase cases[] = {
        {300, "0"},  {600, "1"},  {1200, "2"},  {2400, "3"}, {4800, "4"},  {9600, "5"},
        {19200, "6"}, {38400, "7"}, {0, "3"},    {110, "3"},  {57600, "3"}, {0xFFFFFFFF, "3"},
        {300 + (1u << 16), "3"},
    };
    for (const LongSpeedCase& c : cases) {
        QByteArray image = Default_Long_Image();
        Put_Speed(image, c.bitsPerSecond);
        EXPECT_EQ(Read_Back(image, 2)[MBus_Baudrate], c.code) << c.bitsPerSecond;
    }
}

TEST_F(ReadBack, LongImageParityBytesBecomeCodes)
{
    // The code is the byte less one, except that 0 stays 0 instead of wrapping. No upper limit
    // applies, so 255 gives 254.
    const std::pair<int, QString> cases[] = {{0, "0"}, {1, "0"}, {2, "1"}, {3, "2"}, {4, "3"}, {255, "254"}};
    for (const auto& [imageParity, code] : cases) {
        QByteArray image = Default_Long_Image();
        image[523] = static_cast<char>(imageParity);
        EXPECT_EQ(Read_Back(image, 2)[MBus_Parity], code) << imageParity;
    }
}

TEST_F(ReadBack, LongImageSecondCopiesAndChecksumAreNotLookedAt)
{
    QByteArray image = Default_Long_Image();
    Put_Speed(image, 9600);
    image[523] = 3;
    // Offsets 512 and 524 hold the second speed and parity. They contradict the first ones, so the
    // codes 5 (9600) and 2 (byte 3) show which copy was read.
    qToLittleEndian<quint32>(38400, image.data() + 512);
    image[524] = 0;
    // The last four bytes are the checksum. A reader that verified it would refuse this image.
    image.replace(2044, 4, QByteArray::fromHex("DEADBEEF"));
    image[1000] = 0x55;
    const StoredParGenTexts texts = Read_Back(image, 2);
    Expect_Finished();
    EXPECT_EQ(texts[MBus_Baudrate], "5");
    EXPECT_EQ(texts[MBus_Parity], "2");
}

struct SizeCase {
    int hardwareType;
    qsizetype size;
    bool accepted;
};

TEST_F(ReadBack, ImageSizesAcceptedAndRefused)
{
    // Type 2 needs exactly 2048 bytes; types 0 and 1 need the two they use and accept longer
    // images. 10000 and 10001 lie around the limit at which Read_Image_File stops.
    const SizeCase cases[] = {
        {2, 0, false},    {2, 1, false},    {2, 300, false},   {2, 2047, false}, {2, 2048, true},
        {2, 2049, false}, {2, 10000, false}, {2, 10001, false}, {2, 8'000'000, false},
        {0, 0, false},    {0, 1, false},    {0, 2, true},      {0, 300, true},   {0, 384, true},
        {1, 1, false},    {1, 2, true},     {1, 2048, true},   {1, 10000, true}, {1, 8'000'000, true},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.hardwareType << ", " << c.size << " bytes");
        // An accepted case replaces the parameter file, so without this reset a later refusal,
        // such as type 1 with one byte, would be compared with the wrong contents.
        Write_ParGen(Previous_ParGen);
        QByteArray image(c.size, '\0');
        if (c.size == 2048)
            image = Default_Long_Image();
        Read_Back(image, c.hardwareType);
        if (c.accepted)
            Expect_Finished();
        else
            Expect_Refused();
    }
}

TEST_F(ReadBack, MissingOrUnreadableImageIsRefused)
{
    for (int hardwareType : {0, 2}) {
        messages.clear();
        EXPECT_FALSE(Bin_To_ParGen(Path(QStringLiteral("no-such.bin")), hardwareType, ParGen_Path()));
        Expect_Refused();

        // A folder in the image's place cannot be read as a file.
        messages.clear();
        EXPECT_FALSE(Bin_To_ParGen(Path(QStringLiteral("bin")), hardwareType, ParGen_Path()));
        Expect_Refused();
    }

    // A named pipe in the image's place is refused at once instead of blocking the read.
    const QString pipe = Path(QStringLiteral("pipe.bin"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    messages.clear();
    EXPECT_FALSE(Bin_To_ParGen(pipe, 0, ParGen_Path()));
    Expect_Refused();
}

TEST_F(ReadBack, ShortImageCopiesItsTwoBytesAndFixesTheEthernetTexts)
{
    // Speed 9 and parity 2 are followed by filler, which would show up as 119 if a text were taken
    // from beyond the second byte. The mask ends in 255 here, not in 0 as for the default long
    // image.
    QByteArray image = QByteArray::fromHex("0902") + QByteArray(382, '\x77');
    const StoredParGenTexts texts = Read_Back(image, 1);
    Expect_Finished();
    EXPECT_EQ(texts, All_Present({"1", "9", "2", "192", "168", "0", "5", "255", "255", "255", "255",
                                  "192", "168", "0", "1", "0"}));
}

TEST_F(ReadBack, ShortImageBytesAreCopiedUnchanged)
{
    // Nothing is range-checked or translated: parity 3 stays 3, where a long image gives 2, and
    // types 7 and -1 are read the short way and written out as they are.
    const std::tuple<QByteArray, int, QString, QString, QString> cases[] = {
        {QByteArray::fromHex("0301"), 0, "0", "3", "1"},
        {QByteArray::fromHex("0000"), 0, "0", "0", "0"},
        {QByteArray::fromHex("FFFF"), 1, "1", "255", "255"},
        {QByteArray::fromHex("0703") + QByteArray(10, '\x01'), 7, "7", "7", "3"},
        {QByteArray::fromHex("0501"), -1, "-1", "5", "1"},
    };
    for (const auto& [image, hardwareType, typeText, speed, parity] : cases) {
        const StoredParGenTexts texts = Read_Back(image, hardwareType);
        Expect_Finished();
        EXPECT_EQ(texts[Hardware_Type], typeText);
        EXPECT_EQ(texts[MBus_Baudrate], speed) << image.toHex().toStdString();
        EXPECT_EQ(texts[MBus_Parity], parity) << image.toHex().toStdString();
    }
}

TEST_F(ReadBack, LongImageReadAsShortForASerialType)
{
    // The caller's type decides how the image is read, not its size. The long reading of these
    // bytes would give speed 3, parity 1 and a mask ending in 0.
    QByteArray image = Default_Long_Image();
    image[0] = 0x06;
    image[1] = 0x00;
    const StoredParGenTexts texts = Read_Back(image, 1);
    Expect_Finished();
    EXPECT_EQ(texts[Hardware_Type], "1");
    EXPECT_EQ(texts[MBus_Baudrate], "6");
    EXPECT_EQ(texts[MBus_Parity], "0");
    EXPECT_EQ(texts[Ethernet_SM4], "255");
}

TEST_F(ReadBack, WrittenFileHasTheWritersForm)
{
    Read_Back(QByteArray::fromHex("0401"), 0);
    Expect_Finished();
    EXPECT_EQ(Read(ParGen_Path()), Format_ParGen({"0", "4", "1", "192", "168", "0", "5", "255", "255", "255", "255",
                                                  "192", "168", "0", "1", "0"}));
    // The listing would also show a leftover temporary file. QDir sorts without regard to case by
    // default, which puts image.bin before ParGen.xml.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"image.bin", "ParGen.xml"}));
}

TEST_F(ReadBack, FailedWriteKeepsThePreviousParameterFileAndShowsTheErrorNotTheFinish)
{
    // The image is written before the limit applies, since its 2048 bytes would exceed it. The
    // braces end the limit before the checks.
    Write(Image_Path(), Default_Long_Image());
    {
        // The document of the default image is longer than the previous one, so it cannot be written.
        const FileSizeLimit limit(Previous_ParGen.size() - 1);
        written = Bin_To_ParGen(Image_Path(), 2, ParGen_Path());
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(Read(ParGen_Path()), Previous_ParGen);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"image.bin", "ParGen.xml"}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(messages[0].text.contains(ParGen_Path())) << messages[0].text.toStdString();
    EXPECT_NE(messages[0].text, QStringLiteral("Finish to read configuration"));
}

TEST_F(ReadBack, WriteIntoAVanishedConfigurationShowsTheErrorNotTheFinish)
{
    // The image is valid for type 0, so it is the missing folder that makes the call fail.
    Write(Image_Path(), QByteArray::fromHex("0301"));
    const QString path = Path(QStringLiteral("gone/ParGen.xml"));
    EXPECT_FALSE(Bin_To_ParGen(Image_Path(), 0, path));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(messages[0].text.contains(path));
}

TEST_F(ReadBack, WrapperWritesTheActiveConfigurationsParameterFile)
{
    Write(Image_Path(), QByteArray::fromHex("0502"));
    EXPECT_TRUE(Bin_To_ParGen(Image_Path(), 0));
    EXPECT_EQ(Load_ParGen().texts[MBus_Baudrate], "5");
}

TEST(ReadImageFile, ReadsAtMostTheLimit)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("big.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray content(3'000'000, '\0');
    // Multiplying by 7 gives a pattern that repeats only after 256 bytes, so a read from a wrong
    // offset would normally be noticed, unlike with constant bytes.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    file.write(content);
    file.close();
    EXPECT_EQ(Read_Image_File(path), content.left(10000));
    EXPECT_EQ(Read_Image_File(folder.filePath(QStringLiteral("none"))), QByteArray());
}

}  // namespace
