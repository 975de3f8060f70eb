#include "sequences/device_identity.h"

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
        return QStringLiteral("fw_rpm.sim");
    return deviceId == Board_XL ? QStringLiteral("fw_rpmxl.sim") : QStringLiteral("fw_rpmxl_b.sim");
}
