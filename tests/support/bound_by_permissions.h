#pragma once

// Running a test's work bound by file permissions, also as root.

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// Runs `work` in a thread of its own that has given up the capabilities to read and search past
// file permissions, so that permissions bind it even when the tests run as root.
template <class Work>
inline void Run_Bound_By_Permissions(Work work)
{
    std::thread thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3]{};
        ASSERT_EQ(::syscall(SYS_capget, &header, caps), 0);
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
            caps[cap / 32].effective &= ~(1u << (cap % 32));
            caps[cap / 32].permitted &= ~(1u << (cap % 32));
        }
        ASSERT_EQ(::syscall(SYS_capset, &header, caps), 0);
        work();
    });
    thread.join();
}
