#pragma once

#include <QString>
#include <cstdint>

// Device identifiers of the two board variants of the RP-M-XL.
constexpr int32_t Board_XL = 37;
constexpr int32_t Board_XL_B = 88;

// Whether the identifier read from the device fits the hardware type given on the command line.
// -1 (no answer within the wait) fits the RP-M but not the RP-M-XL.
bool Identity_Matches(bool hardwareXL, int32_t deviceId);

// Name of the firmware file in the firmware folder for the hardware type and the device identifier.
QString Firmware_File_Name(bool hardwareXL, int32_t deviceId);
