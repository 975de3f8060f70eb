#pragma once

#include "engine/transfer_worker.h"

#include <QString>
#include <cstdint>

// Device identifiers of the two board variants of the RP-M-XL.
constexpr int32_t Board_XL = 37;
constexpr int32_t Board_XL_B = 88;

// Whether the identifier read from the device fits the hardware type given on the command line.
// -1 (no answer within the wait) fits the RP-M but not the RP-M-XL.
bool Identity_Matches(bool hardwareXL, int32_t deviceId);

// The identifier read as it ended: what came, and the identifier of a valid reply (-1 without one).
struct Identity_Reading {
    IdentityAnswer Answer = IdentityAnswer::None;
    int32_t Id = -1;
};

// Whether the board may be written with the hardware type's firmware: a valid identifier that
// matches, or none at all from a board that sent nothing. Replies of which none passed their
// checksum never let anything be written.
bool Identity_Accepted(const Identity_Reading& reading, bool hardwareXL);

// Name of the firmware file in the firmware folder for the hardware type and the device identifier.
QString Firmware_File_Name(bool hardwareXL, int32_t deviceId);
