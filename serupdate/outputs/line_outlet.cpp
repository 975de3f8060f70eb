#include "outputs/line_outlet.h"

#include "outputs/destination.h"

#include "system/path_text.h"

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
    const Destination target = Resolve_Destination(Path_Bytes(path).toStdString());
    int handle = -1;
    switch (target.Kind) {
    case Destination_Kind::Own_Descriptor:
        if (auto own = std::make_unique<Unblocked_Descriptor>(target.Descriptor); own->Handle() >= 0) {
            const int ownHandle = own->Handle();
            return std::unique_ptr<Line_Outlet>(new Line_Outlet(ownHandle, std::move(own)));
        }
        break;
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
        return std::unique_ptr<Line_Outlet>(new Line_Outlet(handle, nullptr));
    if (error)
        *error = errno == ENXIO ? QStringLiteral("a pipe that nobody reads") : QString::fromLocal8Bit(std::strerror(errno));
    return nullptr;
}

Line_Outlet::Line_Outlet(int handle, std::unique_ptr<Unblocked_Descriptor> own) : Handle(handle), Own(std::move(own)) {}

Line_Outlet::~Line_Outlet()
{
    if (!Own)
        ::close(Handle);
}

QString Line_Outlet::Problem() const
{
    if (!Failure.isEmpty())
        return Failure;
    QString problem;
    if (Dropped > 0)
        problem = QStringLiteral("its reader did not keep up: %1 lines dropped").arg(Dropped);
    if (!Backlog.isEmpty())
        problem += (problem.isEmpty() ? QString() : QStringLiteral("; ")) + QStringLiteral("its reader did not read the last %1 bytes").arg(Backlog.size());
    return problem;
}

void Line_Outlet::Write(const QByteArray& line)
{
    if (Broken)
        return;
    if (Backlog.size() + line.size() <= Backlog_Bytes)
        Backlog += line;
    else
        ++Dropped;
    Write_Ready(0);
}

void Line_Outlet::Finish(End_Deadline::Clock::time_point giveUpAt)
{
    while (!Broken && !Backlog.isEmpty()) {
        // Once more without waiting when the time is up: what the reader takes now still goes.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(giveUpAt - std::chrono::steady_clock::now());
        if (!Write_Ready(static_cast<int>(std::max<int64_t>(left.count(), 0))) || left.count() <= 0)
            return;
    }
}

bool Line_Outlet::Write_Ready(int waitMs)
{
    const Pipe_Signal_Held pipeSignal;
    while (!Backlog.isEmpty()) {
        pollfd writable{Handle, POLLOUT, 0};
        const int ready = ::poll(&writable, 1, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return ready == 0;
        const char* data = Backlog.constData();
        const size_t size = std::min<size_t>(Backlog.size(), PIPE_BUF);
        const ssize_t n = Own ? Own->Write(data, size) : ::write(Handle, data, size);
        if (n > 0) {
            Backlog.remove(0, n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            // The reader has gone or the disk is full: no more lines, the run goes on.
            Broken = true;
            Failure = errno == EPIPE ? QStringLiteral("its reader has gone") : QString::fromLocal8Bit(std::strerror(errno));
            Backlog.clear();
            return false;
        }
    }
    return true;
}
