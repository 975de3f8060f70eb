#include "serial/tcomm.h"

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

TCustomComm::~TCustomComm()
{
    Close();
}

void TCustomComm::Fail(const char* text, int code)
{
    Release();
    throw ECommError(text, code);
}

void TCustomComm::Open()
{
    if (IsOpen())
        throw ECommError(Comm_Text::AlreadyOpen, -1);
    OpenExclusive();
    // The line settings also make reads return at once with what has arrived.
    try {
        ApplyLineSettings();
    } catch (const ECommError&) {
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
void TCustomComm::OpenExclusive()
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

void TCustomComm::ApplyLineSettings()
{
    termios current{};
    termios wanted{};
    if (::tcgetattr(Handle, &current) != 0)
        throw ECommError(Comm_Text::LineSettings, errno);
    if (!Build_Termios(Line, current, wanted))
        throw ECommError(Comm_Text::LineSettings, EINVAL);
    if (::tcsetattr(Handle, TCSANOW, &wanted) != 0)
        throw ECommError(Comm_Text::LineSettings, errno);
}

void TCustomComm::Close()
{
    if (!IsOpen())
        return;
    std::lock_guard lock(IoLock);
    ::tcflush(Handle, TCIOFLUSH);  // what is still queued is no one's any more
    Release();
}

// Gives the device back as it was found: its earlier terminal settings, no exclusive mode (which
// would outlive this process while another holds the device open), no lock.
void TCustomComm::Release()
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

int TCustomComm::Write(const void* buffer, int count)
{
    RefuseWhileClosed();
    std::lock_guard lock(IoLock);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WriteTimeoutMs);
    const Write_Outcome outcome = Write_All(Handle, static_cast<const char*>(buffer),
                                            static_cast<size_t>(std::max(count, 0)),
                                            [&] { return Wait_Writable(Handle, deadline); });
    if (!outcome.Result.Ok() && outcome.Result.Error_Number() != ETIMEDOUT)
        throw ECommError(Comm_Text::WriteError, outcome.Result.Error_Number());
    return static_cast<int>(outcome.Written);
}

int TCustomComm::Read(void* buffer, int count)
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
            throw ECommError(Comm_Text::ReadError, errno);
    }
}

int TCustomComm::InQueueCount()
{
    RefuseWhileClosed();
    int waiting = 0;
    if (::ioctl(Handle, FIONREAD, &waiting) != 0)
        throw ECommError(Comm_Text::ReadError, errno);
    return waiting;
}

void TCustomComm::Flush(int queues)
{
    if (!IsOpen())
        return;
    std::lock_guard lock(IoLock);
    if (::tcflush(Handle, queues) != 0)
        throw ECommError(Comm_Text::PurgeError, errno);
}

void TCustomComm::PurgeInput()
{
    Flush(TCIFLUSH);
}

void TCustomComm::PurgeOutput()
{
    Flush(TCOFLUSH);
}

void TCustomComm::Purge()
{
    Flush(TCIOFLUSH);
}

void TCustomComm::SetDtr(bool asserted)
{
    RefuseWhileClosed();
    int line = TIOCM_DTR;
    if (::ioctl(Handle, asserted ? TIOCMBIS : TIOCMBIC, &line) != 0 && !No_Modem_Lines(errno))
        throw ECommError(Comm_Text::DtrError, errno);
}

bool TCustomComm::WaitInput(int timeoutMs, int wakeFd)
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
            throw ECommError(Comm_Text::ReadError, errno);
    }
    if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL))
        throw ECommError(Comm_Text::ReadError, EIO);
    return (p[0].revents & POLLIN) != 0;
}

void TCustomComm::RefuseWhileOpen() const
{
    if (IsOpen())
        throw ECommError(Comm_Text::AlreadyOpen, -1);
}

void TCustomComm::RefuseWhileClosed() const
{
    if (!IsOpen())
        throw ECommError(Comm_Text::NotOpen, -1);
}

void TCustomComm::SetDeviceName(const std::string& name)
{
    if (name != Device)
        RefuseWhileOpen();
    Device = name;
}

// While open a new line setting goes to the device at once and is kept only when it took.
void TCustomComm::SetLineSettings(const Line_Settings& line)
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
