// The low-latency mode on a port without serial settings.

#include "serial/low_latency.h"
#include "serial/terminal_port.h"

#include "sim_device.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A pseudo-terminal has no serial settings: the port says so, shows no latency timer, and works as
// it did.
TEST(LowLatency, APortWithoutSerialSettingsCarriesOnAndSaysSo)
{
    SimDevice device({"--no-pace"});
    Terminal_Port port;
    EXPECT_TRUE(port.LatencyNote().empty());
    port.SetDeviceName(device.Port());
    port.SetLineSettings(Boot_Loader_Line);
    port.Open();
    const std::string note = port.LatencyNote();
    EXPECT_NE(note.find("low latency not asked"), std::string::npos) << note;
    EXPECT_NE(note.find("not shown by the system"), std::string::npos) << note;

    const std::string request = "0003F000030080\r";
    ASSERT_EQ(port.Write(request.data(), static_cast<int>(request.size())), static_cast<int>(request.size()));
    ASSERT_TRUE(port.WaitInput(1000));
    port.Close();
    EXPECT_FALSE(port.IsOpen());
}

}  // namespace
