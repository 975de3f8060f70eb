/*
 * Converts speed and parity between the codes of the parameter file and the numbering of the long
 * image, in both directions.
 */
#include "device_config/image_layout.h"

#include "device_config/parameter_set.h"

#include <algorithm>

namespace {
// Taken from a default-constructed set, so a changed default speed is followed here too.
constexpr int Default_Speed_Code = ParameterSet{}.MBus_Baudrate;
}

std::uint32_t Speed_In_Bits(int speedCode)
{
    const bool listed = speedCode >= 0 && speedCode < int(MBus_Speeds.size());
    return MBus_Speeds[listed ? speedCode : Default_Speed_Code];
}

int Speed_Code_Of(std::uint32_t bitsPerSecond)
{
    const auto found = std::find(MBus_Speeds.begin(), MBus_Speeds.end(), bitsPerSecond);
    return found == MBus_Speeds.end() ? Default_Speed_Code : int(found - MBus_Speeds.begin());
}

std::uint8_t Image_Parity(int parityCode)
{
    const std::uint8_t low = static_cast<std::uint8_t>(parityCode & 0xFF);
    // Code 2 (ODD) becomes 3; 255 wraps round to 0.
    return low == 0 ? 0 : static_cast<std::uint8_t>(low + 1);
}

int Parity_Code_Of(std::uint8_t imageParity)
{
    return imageParity == 0 ? 0 : imageParity - 1;
}
