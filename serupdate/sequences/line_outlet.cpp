#include "sequences/line_outlet.h"

#include "sequences/destination.h"
#include "sequences/result_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

std::unique_ptr<Line_Outlet> Line_Outlet::Open(const QString& path, QString* error)
{
    const Destination target = Resolve_Destination(QFile::encodeName(path).toStdString());
    int handle = -1;
    switch (target.Kind) {
    case Destination_Kind::Own_Descriptor:
        if (::fcntl(target.Descriptor, F_GETFL) < 0)
            break;
        return std::unique_ptr<Line_Outlet>(new Line_Outlet(target.Descriptor, true));
    case Destination_Kind::Device:
        // Without O_NONBLOCK a pipe that nobody reads would hold the start of the run for good.
        handle = ::open(target.Path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        break;
    case Destination_Kind::Regular:
        handle = ::open(target.Path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0666);
        break;
    case Destination_Kind::Unresolved: errno = target.Descriptor; break;
    }
    if (handle >= 0)
        return std::unique_ptr<Line_Outlet>(new Line_Outlet(handle, false));
    if (error)
        *error = errno == ENXIO ? QStringLiteral("a pipe that nobody reads") : QString::fromLocal8Bit(std::strerror(errno));
    return nullptr;
}

Line_Outlet::Line_Outlet(int handle, bool own) : Handle(handle), Own(own) {}

Line_Outlet::~Line_Outlet()
{
    if (!Own)
        ::close(Handle);
}

void Line_Outlet::Write(const QByteArray& line)
{
    if (Broken)
        return;
    if (Backlog.size() + line.size() <= Backlog_Bytes)
        Backlog += line;
    Write_Ready(0);
}

void Line_Outlet::Finish()
{
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(Reader_Grace_Ms);
    while (!Broken && !Backlog.isEmpty()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(giveUpAt - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !Write_Ready(static_cast<int>(left.count())))
            return;
    }
}

bool Line_Outlet::Write_Ready(int waitMs)
{
    const Pipe_Signal_Held pipeSignal;
    while (!Backlog.isEmpty()) {
        // A descriptor of ours may block (a shell's pipe): it is written only when it takes the
        // piece at once, which it does for up to PIPE_BUF bytes whenever it is writable.
        pollfd writable{Handle, POLLOUT, 0};
        const int ready = ::poll(&writable, 1, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return ready == 0;
        const ssize_t n = ::write(Handle, Backlog.constData(), std::min<size_t>(Backlog.size(), PIPE_BUF));
        if (n > 0) {
            Backlog.remove(0, n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            Broken = true;  // the reader has gone or the disk is full: no more lines, the run goes on
            Backlog.clear();
            return false;
        }
    }
    return true;
}
