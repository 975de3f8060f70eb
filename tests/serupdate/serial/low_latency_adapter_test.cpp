// The low-latency request on a USB adapter simulated with umockdev (the test runs under
// umockdev-wrapper): its driver grants the mode and shows the adapter's latency timer at 1 ms, and
// gets its earlier mode back when the port closes.

#include "serial/low_latency.h"
#include "serial/terminal_port.h"

#include "sim_device.h"
#include "usb_bed.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/serial.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

struct Driver_View {
    bool LowLatency = false;
    int Timer = -1;
};

// What the adapter's driver shows to a program that opens the node.
Driver_View Driver_Of(const std::string& node)
{
    const int handle = ::open(node.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    serial_struct info{};
    const bool got = handle >= 0 && ::ioctl(handle, TIOCGSERIAL, &info) == 0;
    Driver_View view{got && (info.flags & ASYNC_LOW_LATENCY), Adapter_Latency_Timer(handle, node)};
    if (handle >= 0)
        ::close(handle);
    EXPECT_TRUE(got) << node;
    return view;
}

TEST(LowLatencyAdapter, GrantedWhileThePortIsOpenAndGivenBackAtItsClose)
{
    ASSERT_TRUE(Usb_Bed::Preloaded()) << "the test program runs under umockdev-wrapper";
    Usb_Bed bed;
    Usb_Adapter adapter;
    SimDevice device({"--no-pace"});
    bed.Plug(adapter, device.Port());
    const std::string node = "/dev/" + adapter.Tty;
    EXPECT_EQ(Driver_Of(node).Timer, 16);
    EXPECT_FALSE(Driver_Of(node).LowLatency);

    Terminal_Port port;
    port.SetDeviceName(node);
    port.SetLineSettings(Boot_Loader_Line);
    port.Open();
    EXPECT_EQ(port.LatencyNote(), "low latency asked and granted; the adapter's latency timer 1 ms, before 16 ms");
    EXPECT_EQ(Driver_Of(node).Timer, 1);
    EXPECT_TRUE(Driver_Of(node).LowLatency);
    const std::string request = "0003F000030080\r";
    ASSERT_EQ(port.Write(request.data(), static_cast<int>(request.size())), static_cast<int>(request.size()));
    EXPECT_TRUE(port.WaitInput(2000));

    port.Close();
    EXPECT_FALSE(Driver_Of(node).LowLatency);
    EXPECT_EQ(Driver_Of(node).Timer, 16);
}

}  // namespace
