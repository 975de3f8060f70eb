/*
 * Maps the hardware type and device identifier to a match verdict and a firmware file name.
 */
#include "sequences/device_identity.h"

bool Identity_Matches(bool hardwareXL, int32_t deviceId)
{
    const bool xlBoard = deviceId == Board_XL || deviceId == Board_XL_B;
    if (hardwareXL)
        return xlBoard || deviceId == 0;
    return !xlBoard;
}

QString Firmware_File_Name(bool hardwareXL, int32_t deviceId)
{
    if (!hardwareXL)
        return QStringLiteral("fw_rpm.sim");
    // Identifier 0, which Identity_Matches accepts, gets fw_rpmxl_b.sim here.
    return deviceId == Board_XL ? QStringLiteral("fw_rpmxl.sim") : QStringLiteral("fw_rpmxl_b.sim");
}
