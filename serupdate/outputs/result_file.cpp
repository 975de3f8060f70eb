#include "outputs/result_file.h"

#include "outputs/destination.h"
#include "system_helpers/write_all.h"

#include "system/path_text.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Errno_Text()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

using Time = End_Deadline::Clock::time_point;

// Writes the whole record into `handle`; returns what went wrong, empty when nothing did. A reader
// that stops reading is waited for until `giveUpAt`; a reader that has gone ends the write, not the
// program (SIGPIPE is held back meanwhile).
QString Write_Record(int handle, const QByteArray& record, Time giveUpAt, const Write_Call& write)
{
    const Pipe_Signal_Held pipeSignal;
    const System_Result written
        = Write_All(record.constData(), size_t(record.size()), write, [&] { return Wait_Writable(handle, giveUpAt); })
              .Result;
    switch (written.Error_Number()) {
    case 0: return {};
    case ETIMEDOUT: return QStringLiteral("its reader does not read");
    case EPIPE: return QStringLiteral("its reader has gone");
    default: return QString::fromLocal8Bit(written.Text());
    }
}

QString Write_Record(int handle, const QByteArray& record, Time giveUpAt)
{
    return Write_Record(handle, record, giveUpAt,
                        [handle](const char* data, size_t size) { return ::write(handle, data, size); });
}

// A descriptor handed in may be blocking: it is written through an opening of its own that is not.
QString Write_Own(int descriptor, const QByteArray& record, Time giveUpAt)
{
    const Unblocked_Descriptor unblocked(descriptor);
    if (unblocked.Handle() < 0)
        return errno == ENXIO ? QStringLiteral("a pipe that nobody reads") : Errno_Text();
    return Write_Record(unblocked.Handle(), record, giveUpAt,
                        [&unblocked](const char* data, size_t size) { return unblocked.Write(data, size); });
}

QString Write_Into(const std::string& path, const QByteArray& record, Time giveUpAt)
{
    // Without O_NONBLOCK a pipe that nobody reads would hold the end of the run for good.
    const int handle = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0)
        return errno == ENXIO ? QStringLiteral("a pipe that nobody reads") : Errno_Text();
    const QString problem = Write_Record(handle, record, giveUpAt);
    ::close(handle);
    return problem;
}

QString Replace(const std::string& path, const QByteArray& record, Time giveUpAt)
{
    struct stat earlier {};
    const bool existed = ::stat(path.c_str(), &earlier) == 0;
    std::string temporary;
    int handle = -1;
    for (int attempt = 0; attempt < 100 && handle < 0; ++attempt) {
        temporary = Joined(Folder_Of(path), "." + Name_Of(path) + '.' + std::to_string(::getpid()) + '.'
                                                + std::to_string(attempt));
        handle = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle < 0 && errno != EEXIST)
            break;
    }
    if (handle < 0)
        return Errno_Text();
    QString problem;
    if (existed && ::fchmod(handle, earlier.st_mode & 07777) != 0)  // the file keeps its permissions
        problem = Errno_Text();
    if (problem.isEmpty())
        problem = Write_Record(handle, record, giveUpAt);
    if (problem.isEmpty() && ::fsync(handle) != 0)
        problem = Errno_Text();
    if (::close(handle) != 0 && problem.isEmpty())
        problem = Errno_Text();
    if (problem.isEmpty() && ::rename(temporary.c_str(), path.c_str()) != 0)
        problem = Errno_Text();
    if (!problem.isEmpty())
        ::unlink(temporary.c_str());
    return problem;
}

QString Deliver(const Destination& target, const QByteArray& record, Time giveUpAt)
{
    switch (target.Kind) {
    case Destination_Kind::Own_Descriptor: return Write_Own(target.Descriptor, record, giveUpAt);
    case Destination_Kind::Device: return Write_Into(target.Path, record, giveUpAt);
    case Destination_Kind::Regular: return Replace(target.Path, record, giveUpAt);
    case Destination_Kind::Unresolved: return QString::fromLocal8Bit(std::strerror(target.Descriptor));
    }
    return {};
}

}  // namespace

bool Write_Result_File(const QString& path, const QByteArray& record, QString* error, Time giveUpAt)
{
    const QString problem = Deliver(Resolve_Destination(Path_Bytes(path).toStdString()), record, giveUpAt);
    if (!problem.isEmpty() && error)
        *error = problem;
    return problem.isEmpty();
}
