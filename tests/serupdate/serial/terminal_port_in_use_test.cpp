// Who holds a port: a second open is refused while another holder, in this process or another, has
// it, and the holder is found without opening the port.

#include "serial/port_holder.h"
#include "serial/terminal_port.h"
#include "sim_device.h"
#include "terminal_port_test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(TerminalPort, SecondOpenOfAHeldPortFailsAndStaysClosed)
{
    SimDevice device({"--no-pace"});
    Terminal_Port first;
    Open_Boot_Line(first, device.Port());
    ASSERT_TRUE(first.IsOpen());

    Terminal_Port second;
    Expect_Comm_Error([&] { Open_Boot_Line(second, device.Port()); },
                      "Error accessing specified device (Error: " + std::to_string(EWOULDBLOCK) + ") ", EWOULDBLOCK);
    EXPECT_FALSE(second.IsOpen());
    Expect_Comm_Error([&] { second.InQueueCount(); }, "Port not open, unable to complete operation (Error: -1) ", -1);

    // Once the holder lets go, the port can be had.
    first.Close();
    Open_Boot_Line(second, device.Port());
    EXPECT_TRUE(second.IsOpen());
}

TEST(TerminalPort, PortHeldByAnotherProcessCannotBeOpened)
{
    SimDevice device({"--no-pace"});
    int held[2], release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(release[1]);  // so that the read below ends when the test closes its end
        try {
            Terminal_Port port;
            Open_Boot_Line(port, device.Port());
            char signal = 'x';
            if (::write(held[1], &signal, 1) == 1)
                while (::read(release[0], &signal, 1) > 0) {  // until the test lets go
                }
        } catch (...) {
        }
        ::_exit(0);
    }
    ::close(held[1]);
    ::close(release[0]);
    char signal = 0;
    ASSERT_EQ(::read(held[0], &signal, 1), 1);

    Terminal_Port port;
    Expect_Comm_Error([&] { Open_Boot_Line(port, device.Port()); },
                      "Error accessing specified device (Error: " + std::to_string(EWOULDBLOCK) + ") ", EWOULDBLOCK);
    EXPECT_FALSE(port.IsOpen());
    try {
        Open_Boot_Line(port, device.Port());
    } catch (const Port_Error& error) {
        EXPECT_TRUE(error.PortInUse()) << "in use, not missing";
    }
    // Who holds it is found without opening it, also under another name of the same device.
    const std::string link = "/tmp/terminal-port-held-" + std::to_string(::getpid());
    ASSERT_EQ(::symlink(device.Port().c_str(), link.c_str()), 0);
    for (const std::string& name : {device.Port(), link}) {
        SCOPED_TRACE(name);
        const std::optional<Port_Holder> found = Port_Held_By(name);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->Pid, holder);
        EXPECT_EQ(Holder_Text(*found), found->Program + " (pid " + std::to_string(holder) + ")");
        EXPECT_FALSE(found->Program.empty());
    }
    ::unlink(link.c_str());

    ::close(release[1]);
    ::waitpid(holder, nullptr, 0);
    ::close(held[0]);
    EXPECT_FALSE(Port_Held_By(device.Port()).has_value()) << "let go";
}

// A port that is missing, or that nobody holds, is not in use; other failures of an open are not
// taken for a port in use.
TEST(TerminalPort, OnlyAHeldPortCountsAsInUse)
{
    SimDevice device({"--no-pace"});
    EXPECT_FALSE(Port_Held_By(device.Port()).has_value());
    EXPECT_FALSE(Port_Held_By("/dev/missing-port").has_value());
    EXPECT_TRUE(Port_Error(Comm_Text::AccessDevice, EBUSY).PortInUse());
    EXPECT_FALSE(Port_Error(Comm_Text::AccessDevice, ENOENT).PortInUse());
    EXPECT_FALSE(Port_Error(Comm_Text::WriteError, EWOULDBLOCK).PortInUse());
    EXPECT_EQ(Holder_Text({}), "another program");
    EXPECT_EQ(Holder_Text({.Pid = 12, .Program = {}}), "pid 12");
}

}  // namespace
