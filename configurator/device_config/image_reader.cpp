#include "device_config/image_reader.h"

#include "common/program_values.h"
#include "device_config/image_layout.h"
#include "device_config/par_gen_file.h"
#include "widgets/message_box.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>

namespace {

std::uint8_t Byte_At(const QByteArray& image, int offset)
{
    return static_cast<std::uint8_t>(image[offset]);
}

Octets Octets_At(const QByteArray& image, int offset)
{
    return {Byte_At(image, offset), Byte_At(image, offset + 1), Byte_At(image, offset + 2),
            Byte_At(image, offset + 3)};
}

ParameterSet Decode_Long_Image(const QByteArray& image)
{
    ParameterSet set;
    set.Hardware_Type = Hardware_Type_Ethernet;
    set.MBus_Baudrate = Speed_Code_Of(qFromLittleEndian<std::uint32_t>(image.constData() + LongImage::Speed));
    set.MBus_Parity = Parity_Code_Of(Byte_At(image, LongImage::Parity));
    set.Ethernet_IP = Octets_At(image, LongImage::Address);
    set.Ethernet_SM = Octets_At(image, LongImage::Subnet_Mask);
    const Octets gateway = Octets_At(image, LongImage::Gateway);
    set.Ethernet_En_GAT = std::any_of(gateway.begin(), gateway.end(), [](std::uint8_t b) { return b != 0xFF; });
    // Without a gateway the device's own network with host 1 is offered in its place.
    set.Ethernet_GAT = set.Ethernet_En_GAT ? gateway : Octets{set.Ethernet_IP[0], set.Ethernet_IP[1], set.Ethernet_IP[2], 1};
    return set;
}

// The short image carries speed and parity only; the Ethernet values are fixed, the mask
// being 255.255.255.255 here, unlike the default of a new configuration.
ParameterSet Decode_Short_Image(const QByteArray& image, int hardwareType)
{
    ParameterSet set;
    set.Hardware_Type = hardwareType;
    set.MBus_Baudrate = Byte_At(image, ShortImage::Speed_Code);
    set.MBus_Parity = Byte_At(image, ShortImage::Parity_Code);
    set.Ethernet_IP = {192, 168, 0, 5};
    set.Ethernet_SM = {255, 255, 255, 255};
    set.Ethernet_GAT = {192, 168, 0, 1};
    set.Ethernet_En_GAT = false;
    return set;
}

}  // namespace

QByteArray Read_Image_File(const QString& path)
{
    // Only a regular file is read: a named pipe in its place would block the configurator.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.read(Image_Read_Limit);
    return file.error() == QFileDevice::NoError ? content : QByteArray();
}

std::optional<ParameterSet> Decode_Image(const QByteArray& image, int hardwareType)
{
    if (hardwareType == Hardware_Type_Ethernet) {
        if (image.size() != LongImage::Size)
            return std::nullopt;
        return Decode_Long_Image(image);
    }
    if (image.size() <= ShortImage::Parity_Code)  // it must carry both speed and parity
        return std::nullopt;
    return Decode_Short_Image(image, hardwareType);
}

bool Bin_To_ParGen(const QString& imagePath, int hardwareType, const QString& parGenPath)
{
    const std::optional<ParameterSet> set = Decode_Image(Read_Image_File(imagePath), hardwareType);
    if (!set) {
        Show_Message(MessageKind::Error, Text(120));
        return false;
    }
    // Replaced atomically: a failed write keeps the previous parameter file and its error has
    // been shown, so the outcome text is not.
    if (!Save_ParGen(parGenPath, To_Texts(*set)))
        return false;
    Show_Message(MessageKind::Information, Text(119));
    return true;
}

bool Bin_To_ParGen(const QString& imagePath, int hardwareType)
{
    return Bin_To_ParGen(imagePath, hardwareType, Program_Values().ParGen_Path);
}
