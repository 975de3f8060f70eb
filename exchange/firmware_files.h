#pragma once

#include <vector>

// The firmware files in the firmware folder that serupdate chooses from: the RP-M's, and the
// RP-M-XL's by the board's identifier.
namespace Firmware_File {
inline constexpr char Rpm[] = "fw_rpm.sim";
inline constexpr char Rpm_Xl[] = "fw_rpmxl.sim";      // the RP-M-XL board of identifier 37
inline constexpr char Rpm_Xl_B[] = "fw_rpmxl_b.sim";  // every other RP-M-XL board
}  // namespace Firmware_File

// The files one of which a run of `hardwareType` (0 RP-M, 1 RP-M-XL) writes.
std::vector<const char*> Firmware_Files_Of(int hardwareType);
