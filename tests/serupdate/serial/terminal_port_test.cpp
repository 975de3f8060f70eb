// The port layer on pseudo-terminals and the simulated device: settings, opening, reading, writing,
// closing.

#include "serial/terminal_port.h"

#include "sim_device.h"
#include "terminal_port_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Changes one of the port's line settings.
template <class Value>
void Set_Line(Terminal_Port& port, Value Line_Settings::*field, Value value)
{
    // The whole set is copied, changed in one field and handed back, so the other fields stay as
    // they are. If the port refuses the set, the exception passes through to the caller and only
    // this copy is lost.
    Line_Settings line = port.LineSettings();
    line.*field = value;
    port.SetLineSettings(line);
}

// A pseudo-terminal whose other end nobody reads: output piles up until the queue is full.
struct Unread_Terminal {
    Unread_Terminal()
    {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test. The
        // other end can be opened only after grantpt and unlockpt, so both run before a test gets
        // the path.
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::grantpt(master);
        ::unlockpt(master);
        // The name is copied at once because ptsname may return a static buffer that the next call
        // overwrites.
        path = ::ptsname(master);
    }
    // Closing this end hangs up the other one. The tests declare the terminal before the port, so
    // the port is destroyed, and closed, first.
    ~Unread_Terminal() { ::close(master); }
    int master;
    std::string path;
};

TEST(TerminalPort, DefaultsAreThoseOfThePortClass)
{
    Terminal_Port port;
    EXPECT_EQ(port.DeviceName(), "Com2");
    const Line_Settings& line = port.LineSettings();
    EXPECT_EQ(line.BaudRate, Baud_Rate::br9600);
    EXPECT_EQ(line.Databits, Data_Bits::da8);
    EXPECT_EQ(line.Parity, Parity_Mode::paNone);
    EXPECT_EQ(line.Stopbits, Stop_Bits::sb10);
    // With fcDefault the port takes over whatever flow control the terminal already has.
    EXPECT_EQ(line.FlowControl, Flow_Control::fcDefault);
    EXPECT_EQ(line.Options, 0u);
    EXPECT_EQ(port.WriteTimeout(), 1000);
    // 17 and 19 are the usual ASCII XON and XOFF characters, Ctrl-Q and Ctrl-S.
    EXPECT_EQ(line.EventChars.XonChar, 17);
    EXPECT_EQ(line.EventChars.XoffChar, 19);
    EXPECT_FALSE(port.IsOpen());
}

// Everything that needs the device says that the port is not open; there is nothing to discard.
void Expect_Refused_While_Closed(Terminal_Port& port)
{
    // The blank at the end belongs to the text and is compared with it.
    const std::string notOpen = "Port not open, unable to complete operation (Error: -1) ";
    char buffer[8] = {};
    Expect_Comm_Error([&] { port.InQueueCount(); }, notOpen, -1);
    Expect_Comm_Error([&] { port.Read(buffer, sizeof buffer); }, notOpen, -1);
    Expect_Comm_Error([&] { port.Write(buffer, sizeof buffer); }, notOpen, -1);
    Expect_Comm_Error([&] { port.WaitInput(10); }, notOpen, -1);
    Expect_Comm_Error([&] { port.SetDtr(true); }, notOpen, -1);
    // Purging and closing are no errors on a closed port; an exception from any of these four
    // calls would fail the test.
    port.PurgeInput();
    port.PurgeOutput();
    port.Purge();
    port.Close();
    EXPECT_FALSE(port.IsOpen());
}

TEST(TerminalPort, ClosedPortRefusesWhatNeedsTheDeviceAndHasNothingToPurge)
{
    Terminal_Port port;
    Expect_Refused_While_Closed(port);

    SimDevice device({"--no-pace"});
    Open_Boot_Line(port, device.Port());
    port.Close();
    // The same refusals are checked again after an open and a close, since a closed port must
    // behave like one that was never opened.
    Expect_Refused_While_Closed(port);
}

TEST(TerminalPort, OpenFailuresCarryTheirTextsAndCodes)
{
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/terminal-port-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    std::string plainFile = std::string(folder) + "/plain";
    std::ofstream(plainFile) << "not a device";

    // One port serves all three failures: had one of them left it open, the next attempt would
    // report a port already assigned instead of its own error.
    Terminal_Port port;
    Expect_Comm_Error([&] { Open_Boot_Line(port, std::string(folder) + "/missing"); },
                      "Error accessing specified device (Error: " + std::to_string(ENOENT) + ") ", ENOENT);
    EXPECT_FALSE(port.IsOpen());
    // The file exists, so there is no system error to pass on, and the port reports its own code
    // -1.
    Expect_Comm_Error([&] { Open_Boot_Line(port, plainFile); }, "Invalid device handle, access denied (Error: -1) ", -1);
    EXPECT_FALSE(port.IsOpen());
    // A character device that is no terminal opens, and fails where its terminal settings are read.
    Expect_Comm_Error([&] { Open_Boot_Line(port, "/dev/null"); },
                      "Error reading the terminal settings (Error: " + std::to_string(ENOTTY) + ") ", ENOTTY);
    EXPECT_FALSE(port.IsOpen());

    ::unlink(plainFile.c_str());
    ::rmdir(folder);
}

TEST(TerminalPort, OpenTwiceAndChangesThatNeedAClosedPortAreRefused)
{
    SimDevice device({"--no-pace"});
    Terminal_Port port;
    Open_Boot_Line(port, device.Port());
    const std::string assigned = "Port already assigned (open) (Error: -1) ";
    Expect_Comm_Error([&] { port.Open(); }, assigned, -1);
    Expect_Comm_Error([&] { port.SetDeviceName("/dev/null"); }, assigned, -1);
    port.SetDeviceName(device.Port());  // the same name is no change
    // The refused calls must leave the port open and under its old name.
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.DeviceName(), device.Port());
}

TEST(TerminalPort, LineSettingsChangeWhileOpenAndUnsupportedRatesAreRefused)
{
    SimDevice device({"--no-pace"});
    Terminal_Port port;
    Open_Boot_Line(port, device.Port());
    Set_Line(port, &Line_Settings::BaudRate, Baud_Rate::br9600);
    Set_Line(port, &Line_Settings::Stopbits, Stop_Bits::sb20);
    EXPECT_EQ(port.LineSettings().BaudRate, Baud_Rate::br9600);

    const std::string refused = "Error applying the line settings (Error: " + std::to_string(EINVAL) + ") ";
    // This rate has no Linux speed constant, so the change fails with EINVAL while the port is
    // open.
    Expect_Comm_Error([&] { Set_Line(port, &Line_Settings::BaudRate, Baud_Rate::br14400); }, refused, EINVAL);
    EXPECT_EQ(port.LineSettings().BaudRate, Baud_Rate::br9600);  // the port keeps what it has
    EXPECT_TRUE(port.IsOpen());
    port.Close();

    Set_Line(port, &Line_Settings::BaudRate, Baud_Rate::br256000);  // while closed the value is only stored
    // The stored rate is first put to the test here, so the error comes from Open and not from the
    // setter.
    Expect_Comm_Error([&] { port.Open(); }, refused, EINVAL);
    EXPECT_FALSE(port.IsOpen());
    Set_Line(port, &Line_Settings::BaudRate, Baud_Rate::br115200);
    port.Open();  // the failed open left the port free
    EXPECT_TRUE(port.IsOpen());
}

TEST(TerminalPort, ReadWithNothingWaitingReturnsZeroAtOnce)
{
    SimDevice device({"--no-pace"});
    Terminal_Port port;
    Open_Boot_Line(port, device.Port());
    port.SetDtr(true);  // a pseudo-terminal has no modem lines: counts as raised
    char buffer[64];
    auto start = Clock::now();
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(port.InQueueCount(), 0);
    // The limit covers both calls together and leaves a busy machine some room, yet a read that
    // waited for input would exceed it.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(400));
}

TEST(TerminalPort, FrameGoesOutAndTheReplyIsQueuedForReading)
{
    SimDevice device({"--no-pace", "--delay", "0", "--id", "88"});
    Terminal_Port port;
    Open_Boot_Line(port, device.Port());
    const std::string request = "0003F000030004\r";
    // The request is 14 hex digits and a carriage return, hence 15.
    ASSERT_EQ(port.Write(request.data(), static_cast<int>(request.size())), 15);

    // 88 is 0x58, so the reply is eight hex digits, 00000058, followed by 58: ten characters.
    const std::string expected = "00000058" "58";  // identifier 88 and its checksum
    std::string reply;
    auto deadline = Clock::now() + std::chrono::seconds(5);
    // The reply may arrive in pieces, so they are gathered until ten characters are there. The
    // deadline turns a missing reply into a failed comparison instead of an endless loop.
    while (reply.size() < expected.size() && Clock::now() < deadline) {
        if (!port.WaitInput(100))
            continue;
        // When WaitInput says that input is there, the queue count must agree.
        EXPECT_GT(port.InQueueCount(), 0);
        char buffer[64];
        reply.append(buffer, static_cast<size_t>(port.Read(buffer, sizeof buffer)));
    }
    EXPECT_EQ(reply, expected);
}

TEST(TerminalPort, PurgeInputAndPurgeDropWhatHasArrived)
{
    SimDevice device({"--no-pace", "--delay", "0"});
    Terminal_Port port;
    Open_Boot_Line(port, device.Port());
    // Both purges run on the same open port, so the second round also shows that the port still
    // works after the first.
    for (void (Terminal_Port::*purge)() : {&Terminal_Port::PurgeInput, &Terminal_Port::Purge}) {
        const std::string request = "00004000030080\r";
        port.Write(request.data(), static_cast<int>(request.size()));
        auto deadline = Clock::now() + std::chrono::seconds(5);
        // The purge has to wait for the whole reply, 256 characters of data and 2 of checksum;
        // characters arriving after it would fill the queue again and spoil the check for 0.
        while (port.InQueueCount() < 258 && Clock::now() < deadline)
            port.WaitInput(10);
        ASSERT_EQ(port.InQueueCount(), 258);
        (port.*purge)();
        EXPECT_EQ(port.InQueueCount(), 0);
    }
}

TEST(TerminalPort, WriteThatCannotCompleteInTimeSaysHowMuchWentOut)
{
    Unread_Terminal terminal;
    Terminal_Port port;
    // A limit shorter than the default 1000 ms keeps the test quick.
    port.SetWriteTimeout(200);
    Open_Boot_Line(port, terminal.path);
    // 1 << 20 is 1048576 bytes, far more than the terminal's queue takes with nobody reading.
    std::string flood(1 << 20, 'A');
    auto start = Clock::now();
    // Running out of time is no exception here: the call returns the number of bytes that did go
    // out.
    const int sent = port.Write(flood.data(), static_cast<int>(flood.size()));
    auto took = Clock::now() - start;
    // The bound is 10 ms under the limit of 200, to allow for rounding in the timers.
    EXPECT_GE(took, std::chrono::milliseconds(190));
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_GT(sent, 0) << "the terminal's queue took a part";
    EXPECT_LT(sent, static_cast<int>(flood.size()));
    char queued[4096];
    int arrived = 0;
    // The count is tested before the read, because a read of the emptied terminal would block:
    // once arrived equals sent, no further read is made.
    for (ssize_t n; arrived < sent && (n = ::read(terminal.master, queued, sizeof queued)) > 0;)
        arrived += static_cast<int>(n);
    EXPECT_EQ(arrived, sent) << "what it says went out is there";
}

TEST(TerminalPort, VanishedDeviceShowsAsAReadErrorThatMeansGone)
{
    SimDevice device({"--no-pace"});
    Terminal_Port port;
    Open_Boot_Line(port, device.Port());
    device.Ok("vanish");
    // The error is caught by hand because DeviceGone is checked as well as text and code.
    try {
        port.WaitInput(1000);
        ADD_FAILURE() << "a hung-up port must raise";
    } catch (const Port_Error& error) {
        EXPECT_EQ(error.what(), "Read error (Error: " + std::to_string(EIO) + ") ");
        EXPECT_TRUE(error.DeviceGone());
    }
    const std::string frame = "00004000030080\r";
    // Writing to the vanished device fails with the device's error, unlike the full queue above,
    // which gives a short count.
    Expect_Comm_Error([&] { port.Write(frame.data(), static_cast<int>(frame.size())); },
                      "Write error (Error: " + std::to_string(EIO) + ") ", EIO);
    // A purge that the device refuses is said, not passed over.
    Expect_Comm_Error([&] { port.Purge(); },
                      "Error discarding the port's pending bytes (Error: " + std::to_string(EIO) + ") ", EIO);
    EXPECT_TRUE(port.IsOpen()) << "a failed transfer leaves the port open";
}

// A signal that arrives while the port waits (a child ending, a timer) does not end the wait: the
// bytes that come after it are still seen.
TEST(TerminalPort, WaitForInputGoesOnAfterASignal)
{
    struct sigaction caught {};
    // The handler does nothing but must exist, since SIGUSR1 would otherwise end the process.
    // SA_RESTART is not set, so a system call that the signal interrupts returns with EINTR.
    caught.sa_handler = [](int) {};
    struct sigaction earlier {};
    ASSERT_EQ(::sigaction(SIGUSR1, &caught, &earlier), 0);
    Unread_Terminal terminal;
    Terminal_Port port;
    Open_Boot_Line(port, terminal.path);

    // The identity is taken here, on the thread that will wait, so that pthread_kill hits that
    // thread and not another one.
    const pthread_t waiter = ::pthread_self();
    std::atomic<bool> done{false};
    std::thread interrupter([&] {
        // Five signals 20 ms apart, then another 20 ms, put the bytes at about 120 ms, well within
        // the wait of 5000. The flag stops the signals if the wait ends early.
        for (int i = 0; i < 5 && !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ::pthread_kill(waiter, SIGUSR1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(::write(terminal.master, "ACK.", 4), 4);
    });
    const bool arrived = port.WaitInput(5000);
    done = true;
    // The thread uses locals of this test, and destroying a thread that was not joined ends the
    // program, so the join comes before the checks.
    interrupter.join();
    EXPECT_TRUE(arrived);
    char reply[8];
    EXPECT_EQ(port.Read(reply, sizeof reply), 4);
    ::sigaction(SIGUSR1, &earlier, nullptr);
}

// The terminal settings and exclusive mode of a device, as another holder of it sees them.
struct Terminal_View {
    termios Settings{};
    // -1 is neither off nor on, so a failed query cannot pass for an answer.
    int Exclusive = -1;
};

Terminal_View View_Of(int handle)
{
    Terminal_View view;
    EXPECT_EQ(::tcgetattr(handle, &view.Settings), 0);
    EXPECT_EQ(::ioctl(handle, TIOCGEXCL, &view.Exclusive), 0);
    return view;
}

// The fields are compared one by one because a comparison of the raw memory would also take in
// padding bytes. Only the settings listed here are covered.
void Expect_Same_Settings(const termios& a, const termios& b)
{
    EXPECT_EQ(a.c_iflag, b.c_iflag);
    EXPECT_EQ(a.c_oflag, b.c_oflag);
    EXPECT_EQ(a.c_cflag, b.c_cflag);
    EXPECT_EQ(a.c_lflag, b.c_lflag);
    EXPECT_EQ(::cfgetospeed(&a), ::cfgetospeed(&b));
    EXPECT_EQ(a.c_cc[VMIN], b.c_cc[VMIN]);
    EXPECT_EQ(a.c_cc[VTIME], b.c_cc[VTIME]);
}

TEST(TerminalPort, CloseGivesTheDeviceBackAsItWasFound)
{
    Unread_Terminal terminal;
    // This handle is opened before the port takes exclusive mode, which can refuse later opens but
    // leaves handles that are already open working.
    const int other = ::open(terminal.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    termios earlier{};
    ASSERT_EQ(::tcgetattr(other, &earlier), 0);
    // These values differ from what the port sets, so a close that restored nothing would show.
    earlier.c_lflag |= ICANON | ECHO;  // a cooked line at 9600 bit/s, as a terminal program leaves it
    earlier.c_cflag |= HUPCL;
    earlier.c_cc[VMIN] = 1;
    ::cfsetspeed(&earlier, B9600);
    ASSERT_EQ(::tcsetattr(other, TCSANOW, &earlier), 0);
    // The settings are read back instead of reusing the ones asked for, since a driver may accept
    // a request only in part.
    const Terminal_View before = View_Of(other);

    Terminal_Port port;
    Open_Boot_Line(port, terminal.path);
    const Terminal_View open = View_Of(other);
    EXPECT_EQ(open.Exclusive, 1);
    EXPECT_EQ(open.Settings.c_lflag & ICANON, 0u);
    EXPECT_EQ(::cfgetospeed(&open.Settings), static_cast<speed_t>(B115200));

    port.Close();
    const Terminal_View after = View_Of(other);
    EXPECT_EQ(after.Exclusive, 0);
    Expect_Same_Settings(after.Settings, before.Settings);

    // An open that fails half-way gives it back the same way.
    Set_Line(port, &Line_Settings::BaudRate, Baud_Rate::br14400);
    // The port is closed, so the bad rate was merely stored. Open has already got hold of the
    // device when it fails on that rate, and must undo what it changed.
    EXPECT_THROW(port.Open(), Port_Error);
    const Terminal_View failed = View_Of(other);
    EXPECT_EQ(failed.Exclusive, 0);
    Expect_Same_Settings(failed.Settings, before.Settings);
    ::close(other);
}

TEST(TerminalPort, PortOpensThroughASymbolicLink)
{
    char folder[] = "/tmp/terminal-port-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    std::string link = std::string(folder) + "/ttySIM";
    {
        // The inner block ends port and device before the folder is removed, because rmdir takes
        // only an empty folder and the link still lies in it until then.
        SimDevice device({"--no-pace", "--link", link});
        Terminal_Port port;
        Open_Boot_Line(port, link);
        EXPECT_TRUE(port.IsOpen());
    }
    ::rmdir(folder);  // the device took its link away when it ended
}

}  // namespace
