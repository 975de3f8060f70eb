/*
 * Builds both configuration images from one parameter set and writes them into a configuration's
 * folder. The overloads without arguments share one pair of buffers, so a build has to succeed
 * before a save: a failed build leaves the previous images there, and a save before any build
 * writes zeros.
 */
#include "device_config/image_builder.h"

#include "common/program_values.h"
#include "device_config/image_layout.h"
#include "device_config/par_gen_file.h"
#include "device_config/reported_write.h"
#include "widgets/message_box.h"

#include <QDir>
#include <QtEndian>

namespace {

void Put_Octets(QByteArray& image, int offset, const Octets& octets)
{
    for (int i = 0; i < 4; ++i)
        image[offset + i] = static_cast<char>(octets[i]);
}

void Put_Number(QByteArray& image, int offset, std::uint32_t value)
{
    // Fixes the byte order whatever the host's: 2400 (0x960) is stored as 60 09 00 00.
    qToLittleEndian(value, image.data() + offset);
}

std::uint32_t Checksum_Of(const QByteArray& image)
{
    std::uint32_t sum = 0;
    // Stops before the checksum's own four bytes. The unsigned cast makes a byte 0xFF count as
    // 255, where a signed char would subtract 1.
    for (int i = 0; i < LongImage::Checksum; ++i)
        sum += static_cast<std::uint8_t>(image[i]);
    return sum;
}

QByteArray Build_Long_Image(const ParameterSet& set)
{
    QByteArray image(LongImage::Size, '\0');
    Put_Octets(image, LongImage::Address, set.Ethernet_IP);
    Put_Octets(image, LongImage::Subnet_Mask, set.Ethernet_SM);
    Put_Octets(image, LongImage::Gateway, set.Ethernet_En_GAT ? set.Ethernet_GAT : Octets{0xFF, 0xFF, 0xFF, 0xFF});
    Put_Number(image, LongImage::Speed, Speed_In_Bits(set.MBus_Baudrate));
    Put_Number(image, LongImage::Speed_Copy, Speed_In_Bits(set.MBus_Baudrate));
    // The image numbering differs from the codes: code 1 is stored as 2, code 2 as 3, and 0 stays
    // 0.
    image[LongImage::Parity] = static_cast<char>(Image_Parity(set.MBus_Parity));
    image[LongImage::Parity_Copy] = static_cast<char>(Image_Parity(set.MBus_Parity));
    // Has to come last, since the sum covers every field set above.
    Put_Number(image, LongImage::Checksum, Checksum_Of(image));
    return image;
}

QByteArray Build_Short_Image(const ParameterSet& set)
{
    QByteArray image(ShortImage::Size, '\0');
    // Speed and parity go in as the parameter file's codes, not converted as in the long image;
    // only the low 8 bits fit.
    image[ShortImage::Speed_Code] = static_cast<char>(set.MBus_Baudrate & 0xFF);
    image[ShortImage::Parity_Code] = static_cast<char>(set.MBus_Parity & 0xFF);
    return image;
}

}  // namespace

ConfigurationImages Build_Images(const ParameterSet& set)
{
    return {Build_Long_Image(set), Build_Short_Image(set)};
}

std::optional<int> Build_Bin(const QString& parGenPath, ConfigurationImages& images)
{
    const LoadedParGen loaded = Load_ParGen(parGenPath);
    if (loaded.state == ParGenState::Failed)
        return std::nullopt;
    // Without a parameter file every value is missing, so the images carry the defaults rather
    // than whatever an earlier build of another configuration left behind.
    const ParameterSet set = Numeric_Reading(loaded.texts);
    images = Build_Images(set);
    return set.Hardware_Type;
}

bool Save_Bin(const QString& projectDir, const ConfigurationImages& images)
{
    if (projectDir.isEmpty()) {
        Show_Message(MessageKind::Error, Text(18));
        return false;
    }
    const QString binDir = Join_Path(projectDir, Image_Folder_Name);
    // The result is not used, as mkdir also returns false for a folder that already exists; a
    // folder that could not be made shows in the writes below.
    QDir().mkdir(binDir);
    // The short image is written even when the long one fails, so that neither is left older
    // than it need be; the caller still learns of the failure.
    const bool longWritten = Write_File_Or_Report(Join_Path(binDir, Long_Image_File_Name), images.Long_Image);
    const bool shortWritten = Write_File_Or_Report(Join_Path(binDir, Short_Image_File_Name), images.Short_Image);
    return longWritten && shortWritten;
}

ConfigurationImages& Image_Buffers()
{
    // Full-sized from the start, so both images have their proper length even before the first
    // build.
    static ConfigurationImages buffers{QByteArray(LongImage::Size, '\0'), QByteArray(ShortImage::Size, '\0')};
    return buffers;
}

std::optional<int> Build_Bin()
{
    return Build_Bin(Program_Values().ParGen_Path, Image_Buffers());
}

bool Save_Bin()
{
    return Save_Bin(Program_Values().Project_Dir, Image_Buffers());
}
