#include "exchange/firmware_files.h"

std::vector<const char*> Firmware_Files_Of(int hardwareType)
{
    if (hardwareType == 1)
        return {Firmware_File::Rpm_Xl, Firmware_File::Rpm_Xl_B};
    return {Firmware_File::Rpm};
}
