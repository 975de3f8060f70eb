#include "sequences/device_identity.h"

#include "exchange/firmware_files.h"

bool Identity_Matches(bool hardwareXL, int32_t deviceId)
{
    const bool xlBoard = deviceId == Board_XL || deviceId == Board_XL_B;
    if (hardwareXL)
        return xlBoard || deviceId == 0;
    return !xlBoard;
}

bool Identity_Accepted(const Identity_Reading& reading, bool hardwareXL)
{
    return reading.Answer != IdentityAnswer::Unusable && Identity_Matches(hardwareXL, reading.Id);
}

QString Firmware_File_Name(bool hardwareXL, int32_t deviceId)
{
    if (!hardwareXL)
        return QString::fromLatin1(Firmware_File::Rpm);
    return QString::fromLatin1(deviceId == Board_XL ? Firmware_File::Rpm_Xl : Firmware_File::Rpm_Xl_B);
}
