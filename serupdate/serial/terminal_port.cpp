#include "serial/terminal_port.h"

#include "serial/line_settings.h"
#include "system_helpers/write_all.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Devices without modem-control lines (pseudo-terminals) refuse the line calls with these numbers.
bool No_Modem_Lines(int error)
{
    return error == ENOTTY || error == EINVAL;
}

}  // namespace

Terminal_Port::~Terminal_Port()
{
    Close();
}

void Terminal_Port::Fail(const char* text, int code)
{
    Release();
    throw Port_Error(text, code);
}

void Terminal_Port::Open()
{
    if (IsOpen())
        throw Port_Error(Comm_Text::AlreadyOpen, -1);
    OpenExclusive();
    // The line settings also make reads return at once with what has arrived.
    try {
        ApplyLineSettings();
    } catch (const Port_Error&) {
        Release();
        throw;
    }
    if (Line.FlowControl == Flow_Control::fcNone) {
        // Without flow control DTR and RTS start cleared; the caller raises DTR when it wants it.
        int lines = TIOCM_DTR | TIOCM_RTS;
        if (::ioctl(Handle, TIOCMBIC, &lines) != 0 && !No_Modem_Lines(errno))
            Fail(Comm_Text::LineSettings, errno);
    }
    Latency.Ask(Handle, Device);
}

// Each step fails with its own text: a device that is not a terminal (/dev/null) opens and is a
// character device, and first fails where the terminal settings are read.
void Terminal_Port::OpenExclusive()
{
    Handle = ::open(Device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (Handle < 0)
        Fail(Comm_Text::AccessDevice, errno);
    // flock also holds against root, which the terminal's own exclusive mode does not.
    if (::flock(Handle, LOCK_EX | LOCK_NB) != 0)
        Fail(Comm_Text::AccessDevice, errno);
    struct stat info{};
    if (::fstat(Handle, &info) != 0 || !S_ISCHR(info.st_mode))
        Fail(Comm_Text::InvalidHandle, -1);
    if (::tcgetattr(Handle, &Earlier) != 0)
        Fail(Comm_Text::TerminalSettings, errno);
    HoldsEarlier = true;
    if (::ioctl(Handle, TIOCEXCL) != 0)
        Fail(Comm_Text::AccessDevice, errno);
    Exclusive = true;
}

void Terminal_Port::ApplyLineSettings()
{
    termios current{};
    termios wanted{};
    if (::tcgetattr(Handle, &current) != 0)
        throw Port_Error(Comm_Text::LineSettings, errno);
    if (!Build_Termios(Line, current, wanted))
        throw Port_Error(Comm_Text::LineSettings, EINVAL);
    if (::tcsetattr(Handle, TCSANOW, &wanted) != 0)
        throw Port_Error(Comm_Text::LineSettings, errno);
}

void Terminal_Port::Close()
{
    if (!IsOpen())
        return;
    std::lock_guard lock(IoLock);
    ::tcflush(Handle, TCIOFLUSH);  // what is still queued is no one's any more
    Release();
}

// Gives the device back as it was found: its earlier terminal settings, no exclusive mode (which
// would outlive this process while another holds the device open), no lock.
void Terminal_Port::Release()
{
    if (Handle < 0)
        return;
    Latency.Restore(Handle);
    if (HoldsEarlier)
        ::tcsetattr(Handle, TCSANOW, &Earlier);
    if (Exclusive)
        ::ioctl(Handle, TIOCNXCL);
    ::close(Handle);  // also releases the flock
    Handle = -1;
    HoldsEarlier = false;
    Exclusive = false;
}

int Terminal_Port::Write(const void* buffer, int count)
{
    RefuseWhileClosed();
    std::lock_guard lock(IoLock);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WriteTimeoutMs);
    const Write_Outcome outcome = Write_All(Handle, static_cast<const char*>(buffer),
                                            static_cast<size_t>(std::max(count, 0)),
                                            [&] { return Wait_Writable(Handle, deadline); });
    if (!outcome.Result.Ok() && outcome.Result.Error_Number() != ETIMEDOUT)
        throw Port_Error(Comm_Text::WriteError, outcome.Result.Error_Number());
    return static_cast<int>(outcome.Written);
}

int Terminal_Port::Read(void* buffer, int count)
{
    RefuseWhileClosed();
    std::lock_guard lock(IoLock);
    for (;;) {
        ssize_t n = ::read(Handle, buffer, static_cast<size_t>(count));
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EAGAIN)
            return 0;
        if (errno != EINTR)
            throw Port_Error(Comm_Text::ReadError, errno);
    }
}

int Terminal_Port::InQueueCount()
{
    RefuseWhileClosed();
    int waiting = 0;
    if (::ioctl(Handle, FIONREAD, &waiting) != 0)
        throw Port_Error(Comm_Text::ReadError, errno);
    return waiting;
}

void Terminal_Port::Flush(int queues)
{
    if (!IsOpen())
        return;
    std::lock_guard lock(IoLock);
    if (::tcflush(Handle, queues) != 0)
        throw Port_Error(Comm_Text::PurgeError, errno);
}

void Terminal_Port::PurgeInput()
{
    Flush(TCIFLUSH);
}

void Terminal_Port::PurgeOutput()
{
    Flush(TCOFLUSH);
}

void Terminal_Port::Purge()
{
    Flush(TCIOFLUSH);
}

void Terminal_Port::SetDtr(bool asserted)
{
    RefuseWhileClosed();
    int line = TIOCM_DTR;
    if (::ioctl(Handle, asserted ? TIOCMBIS : TIOCMBIC, &line) != 0 && !No_Modem_Lines(errno))
        throw Port_Error(Comm_Text::DtrError, errno);
}

bool Terminal_Port::WaitInput(int timeoutMs, int wakeFd)
{
    RefuseWhileClosed();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd p[2] = {{Handle, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int ready = ::poll(p, wakeFd >= 0 ? 2 : 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (ready >= 0)
            break;
        if (errno != EINTR)
            throw Port_Error(Comm_Text::ReadError, errno);
    }
    if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL))
        throw Port_Error(Comm_Text::ReadError, EIO);
    return (p[0].revents & POLLIN) != 0;
}

void Terminal_Port::RefuseWhileOpen() const
{
    if (IsOpen())
        throw Port_Error(Comm_Text::AlreadyOpen, -1);
}

void Terminal_Port::RefuseWhileClosed() const
{
    if (!IsOpen())
        throw Port_Error(Comm_Text::NotOpen, -1);
}

void Terminal_Port::SetDeviceName(const std::string& name)
{
    if (name != Device)
        RefuseWhileOpen();
    Device = name;
}

// While open a new line setting goes to the device at once and is kept only when it took.
void Terminal_Port::SetLineSettings(const Line_Settings& line)
{
    Line_Settings previous = Line;
    Line = line;
    if (!IsOpen())
        return;
    try {
        ApplyLineSettings();
    } catch (...) {
        Line = previous;
        throw;
    }
}
