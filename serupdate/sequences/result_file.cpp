#include "sequences/result_file.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int MaximumLinks = 40;  // as many as the kernel follows

enum class Way { Replace, Write_Into, Own_Descriptor, Unresolved };

struct Target {
    Way How;
    std::string Path;
    int Descriptor = -1;  // Own_Descriptor: the descriptor; Unresolved: the error number
};

std::string Folder_Of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Name_Of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Joined(const std::string& folder, const std::string& name)
{
    return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

// The digits at the start of `text`, moved past; none when it does not start with a digit.
std::optional<long> Number(std::string_view& text)
{
    size_t length = 0;
    long value = 0;
    while (length < text.size() && length < 10 && text[length] >= '0' && text[length] <= '9')
        value = value * 10 + (text[length++] - '0');
    if (length == 0)
        return std::nullopt;
    text.remove_prefix(length);
    return value;
}

bool Skip(std::string_view& text, std::string_view part)
{
    if (!text.starts_with(part))
        return false;
    text.remove_prefix(part.size());
    return true;
}

// /proc/<this process>/fd/N and /proc/<this process>/task/<thread>/fd/N, as the kernel names them
// once /proc/self, /proc/thread-self and /dev/fd are resolved.
std::optional<int> Own_Descriptor(std::string_view path)
{
    if (!Skip(path, "/proc/"))
        return std::nullopt;
    const std::optional<long> process = Number(path);
    if (!process || *process != ::getpid())
        return std::nullopt;
    if (Skip(path, "/task/") && !Number(path))
        return std::nullopt;
    if (!Skip(path, "/fd/"))
        return std::nullopt;
    const std::optional<long> descriptor = Number(path);
    if (!descriptor || !path.empty())
        return std::nullopt;
    return static_cast<int>(*descriptor);
}

// Where the record goes. The folders on the way are resolved first, so that a descriptor is seen for
// what it is before its link (which leads to whatever the descriptor holds) is followed.
Target Resolve(std::string path)
{
    for (int link = 0; link <= MaximumLinks; ++link) {
        char* folder = ::realpath(Folder_Of(path).c_str(), nullptr);
        if (!folder)
            return {Way::Replace, path};  // the missing folder is said when the file is made
        const std::string full = Joined(folder, Name_Of(path));
        std::free(folder);
        if (const std::optional<int> descriptor = Own_Descriptor(full))
            return {Way::Own_Descriptor, full, *descriptor};
        struct stat entry {};
        if (::lstat(full.c_str(), &entry) != 0)
            return {Way::Replace, full};
        if (!S_ISLNK(entry.st_mode))
            return {S_ISREG(entry.st_mode) ? Way::Replace : Way::Write_Into, full};
        char target[PATH_MAX];
        const ssize_t length = ::readlink(full.c_str(), target, sizeof target - 1);
        if (length < 0)
            return {Way::Unresolved, full, errno};
        const std::string leadsTo(target, static_cast<size_t>(length));
        path = leadsTo.starts_with('/') ? leadsTo : Joined(Folder_Of(full), leadsTo);
    }
    return {Way::Unresolved, path, ELOOP};  // a loop of links, never replaced by a file
}

QString Errno_Text()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Writes the whole record into `handle`; returns what went wrong, empty when nothing did. A reader
// that stops reading gets Reader_Grace_Ms; a reader that has gone ends the write, not the program
// (SIGPIPE is held back meanwhile).
QString Write_All(int handle, const QByteArray& record)
{
    sigset_t pipeSignal, earlier;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &earlier);
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(Reader_Grace_Ms);
    qsizetype done = 0;
    QString problem;
    while (done < record.size() && problem.isEmpty()) {
        const ssize_t n = ::write(handle, record.constData() + done, static_cast<size_t>(record.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EAGAIN) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(giveUpAt - std::chrono::steady_clock::now());
            pollfd writable{handle, POLLOUT, 0};
            if (left.count() <= 0 || ::poll(&writable, 1, static_cast<int>(left.count())) == 0)
                problem = QStringLiteral("its reader does not read");
        } else if (n < 0 && errno != EINTR) {
            problem = errno == EPIPE ? QStringLiteral("its reader has gone") : Errno_Text();
        }
    }
    if (!::sigismember(&earlier, SIGPIPE)) {
        const timespec now{0, 0};
        while (::sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &earlier, nullptr);
    return problem;
}

QString Write_Into(const std::string& path, const QByteArray& record)
{
    // Without O_NONBLOCK a pipe that nobody reads would hold the end of the run for good.
    const int handle = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // ENXIO is how a non-blocking, write-only open reports a named pipe without a reader.
    if (handle < 0)
        return errno == ENXIO ? QStringLiteral("a pipe that nobody reads") : Errno_Text();
    const QString problem = Write_All(handle, record);
    ::close(handle);
    return problem;
}

QString Replace(const std::string& path, const QByteArray& record)
{
    struct stat earlier {};
    const bool existed = ::stat(path.c_str(), &earlier) == 0;
    std::string temporary;
    int handle = -1;
    // If Name_Of gives "record.json" in process 812, the names tried are ".record.json.812.0",
    // ".record.json.812.1" and so on. O_EXCL refuses a name that is taken, and only that refusal
    // is worth another attempt.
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
        problem = Write_All(handle, record);
    // The contents must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    if (problem.isEmpty() && ::fsync(handle) != 0)
        problem = Errno_Text();
    // The handle is closed after a failure too, but an error from closing does not displace an
    // earlier reason.
    if (::close(handle) != 0 && problem.isEmpty())
        problem = Errno_Text();
    if (problem.isEmpty() && ::rename(temporary.c_str(), path.c_str()) != 0)
        problem = Errno_Text();
    // The rename comes last, so up to here a failure has left the old file untouched and only the
    // temporary one has to go.
    if (!problem.isEmpty())
        ::unlink(temporary.c_str());
    return problem;
}

QString Deliver(const Target& target, const QByteArray& record)
{
    switch (target.How) {
    case Way::Own_Descriptor: return Write_All(target.Descriptor, record);
    case Way::Write_Into: return Write_Into(target.Path, record);
    case Way::Replace: return Replace(target.Path, record);
    case Way::Unresolved: return QString::fromLocal8Bit(std::strerror(target.Descriptor));
    }
    return {};
}

}  // namespace

bool Write_Result_File(const QString& path, const QByteArray& record, QString* error)
{
    const QString problem = Deliver(Resolve(QFile::encodeName(path).toStdString()), record);
    if (!problem.isEmpty() && error)
        *error = problem;
    return problem.isEmpty();
}
