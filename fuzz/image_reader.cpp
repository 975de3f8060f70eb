// The reader of a configuration image brought back from a device. Input: one byte whose low two
// bits give the hardware type and whose third bit fits the rest to the long image's 2048 bytes,
// then the image. The decoded set must be what the image's fields say, must survive being built
// into an image again, and the parameter file written from it must load back as the same texts.
#include "device_config/image_builder.h"
#include "device_config/image_layout.h"
#include "device_config/image_reader.h"
#include "device_config/par_gen_file.h"
#include "fuzz_files.h"

#include <cstdint>
#include <cstdlib>

namespace {

std::uint8_t At(const QByteArray& image, int offset)
{
    return static_cast<std::uint8_t>(image[offset]);
}

QString Number(int value)
{
    return QString::number(value);
}

// The element texts an image gives, read straight from its fields.
ParGenTexts Expected_Texts(const QByteArray& image, int hardwareType)
{
    ParGenTexts texts;
    texts[ParGenElement::Hardware_Type] = Number(hardwareType);
    if (hardwareType != Hardware_Type_Ethernet) {
        const char* fixed[] = {"192", "168", "0", "5", "255", "255", "255", "255", "192", "168", "0", "1", "0"};
        texts[ParGenElement::MBus_Baudrate] = Number(At(image, 0));
        texts[ParGenElement::MBus_Parity] = Number(At(image, 1));
        for (int i = 0; i < 13; ++i)
            texts[ParGenElement::Ethernet_IP1 + i] = QString::fromLatin1(fixed[i]);
        return texts;
    }
    const std::uint32_t speed = At(image, 508) | At(image, 509) << 8 | At(image, 510) << 16 | std::uint32_t(At(image, 511)) << 24;
    const std::uint32_t speeds[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};
    int code = 3;
    for (int i = 0; i < 8; ++i)
        if (speeds[i] == speed)
            code = i;
    texts[ParGenElement::MBus_Baudrate] = Number(code);
    texts[ParGenElement::MBus_Parity] = Number(At(image, 523) == 0 ? 0 : At(image, 523) - 1);
    const bool noGateway = At(image, 48) == 0xFF && At(image, 49) == 0xFF && At(image, 50) == 0xFF && At(image, 51) == 0xFF;
    for (int i = 0; i < 4; ++i) {
        texts[ParGenElement::Ethernet_IP1 + i] = Number(At(image, 40 + i));
        texts[ParGenElement::Ethernet_SM1 + i] = Number(At(image, 44 + i));
        texts[ParGenElement::Ethernet_GAT1 + i] = Number(noGateway ? (i < 3 ? At(image, 40 + i) : 1) : At(image, 48 + i));
    }
    texts[ParGenElement::Ethernet_En_GAT] = noGateway ? QStringLiteral("0") : QStringLiteral("1");
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int hardwareType = data[0] & 3;
    QByteArray image(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    if (data[0] & 4)
        image.resize(LongImage::Size, '\0');

    const std::optional<ParameterSet> set = Decode_Image(image, hardwareType);
    const bool acceptable = hardwareType == Hardware_Type_Ethernet ? image.size() == LongImage::Size : image.size() >= 2;
    if (set.has_value() != acceptable)
        std::abort();
    if (!set)
        return 0;
    if (To_Texts(*set) != Expected_Texts(image, hardwareType))
        std::abort();

    // The image built from the set carries the set again.
    const ConfigurationImages rebuilt = Build_Images(*set);
    const QByteArray& again = hardwareType == Hardware_Type_Ethernet ? rebuilt.Long_Image : rebuilt.Short_Image;
    if (Decode_Image(again, hardwareType) != set)
        std::abort();

    // Through the files, as a read-back does it.
    const QString imagePath = Fuzz_Path(QStringLiteral("image.bin"));
    const QString parGenPath = Fuzz_Path(ParGen_File_Name);
    Fuzz_Write(imagePath, image);
    if (!Bin_To_ParGen(imagePath, hardwareType, parGenPath))
        std::abort();
    const LoadedParGen loaded = Load_ParGen(parGenPath);
    if (loaded.state != ParGenState::Loaded || loaded.texts != Fuzz_All_Present(To_Texts(*set)))
        std::abort();
    return 0;
}
