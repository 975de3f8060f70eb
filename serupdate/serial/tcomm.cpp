#include "serial/tcomm.h"

#include "serial/line_settings.h"
#include "system/write_all.h"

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

    termios t = Earlier;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(Handle, TCSANOW, &t) != 0)
        Fail(Comm_Text::CommTimeouts, errno);

    try {
        ApplyLineSettings();
    } catch (const ECommError& error) {
        Fail(Comm_Text::DataControlBlock, error.Code());
    }
    if (Line.FlowControl == TFlowControl::fcNone) {
        // Without flow control DTR and RTS start cleared; the caller raises DTR when it wants it.
        int lines = TIOCM_DTR | TIOCM_RTS;
        if (::ioctl(Handle, TIOCMBIC, &lines) != 0 && !No_Modem_Lines(errno))
            Fail(Comm_Text::DataControlBlock, errno);
    }
    if (ReadBuffer <= 0 || WriteBuffer <= 0)
        Fail(Comm_Text::Buffers, EINVAL);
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
        Fail(Comm_Text::CommTimeouts, errno);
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
        throw ECommError(Comm_Text::DataControlBlock, errno);
    if (!Build_Termios(Line, current, wanted)) {
        throw ECommError(Comm_Text::DataControlBlock, EINVAL);
    }
    if (::tcsetattr(Handle, TCSANOW, &wanted) != 0)
        throw ECommError(Comm_Text::DataControlBlock, errno);
}

void TCustomComm::Close()
{
    if (!IsOpen())
        return;
    std::lock_guard lock(IoLock);
    ::tcflush(Handle, TCIOFLUSH);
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
    if (!IsOpen())
        throw ECommError(Comm_Text::WriteError, EBADF);
    std::lock_guard lock(IoLock);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WriteTimeoutMs);
    const Write_Outcome outcome = Write_All(Handle, static_cast<const char*>(buffer), static_cast<size_t>(count),
                                            [&] { return Wait_Writable(Handle, deadline); });
    if (outcome.Result.Error_Number() == ETIMEDOUT)
        return -1;
    if (!outcome.Result.Ok())
        throw ECommError(Comm_Text::WriteError, outcome.Result.Error_Number());
    return count;
}

int TCustomComm::Read(void* buffer, int count)
{
    if (!IsOpen())
        throw ECommError(Comm_Text::ReadError, EBADF);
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
    if (!IsOpen())
        return -1;
    int waiting = 0;
    if (::ioctl(Handle, FIONREAD, &waiting) != 0)
        throw ECommError(Comm_Text::ReadError, errno);
    return waiting;
}

// A purge that fails leaves nothing to report: the port's next write or read raises the cause.
void TCustomComm::Flush(int queues)
{
    if (!IsOpen())
        return;
    std::lock_guard lock(IoLock);
    ::tcflush(Handle, queues);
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
    if (!IsOpen())
        throw ECommError(Comm_Text::NotOpen, -1);
    int line = TIOCM_DTR;
    if (::ioctl(Handle, asserted ? TIOCMBIS : TIOCMBIC, &line) != 0 && !No_Modem_Lines(errno))
        throw ECommError(Comm_Text::EscapeFunction, errno);
}

bool TCustomComm::WaitInput(int timeoutMs, int wakeFd)
{
    if (!IsOpen())
        return false;
    pollfd p[2] = {{Handle, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    int ready = ::poll(p, wakeFd >= 0 ? 2 : 1, timeoutMs);
    if (ready < 0) {
        if (errno == EINTR)
            return false;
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

void TCustomComm::SetDeviceName(const std::string& name)
{
    if (name != Device)
        RefuseWhileOpen();
    Device = name;
}

void TCustomComm::SetReadBufSize(int size)
{
    if (size != ReadBuffer)
        RefuseWhileOpen();
    ReadBuffer = size;
}

void TCustomComm::SetWriteBufSize(int size)
{
    if (size != WriteBuffer)
        RefuseWhileOpen();
    WriteBuffer = size;
}

// While open a new line setting goes to the device at once and is kept only when it took.
void TCustomComm::ChangeLine(const TLineSettings& line)
{
    TLineSettings previous = Line;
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
