#include "outputs/destination.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <pthread.h>
#include <string_view>
#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

constexpr int MaximumLinks = 40;  // as many as the kernel follows

// The kernel's protected_symlinks rule, which a link resolved here would otherwise escape: in a
// sticky folder that anyone may write, only a link of the folder's owner or of this user is
// followed, so that another user cannot lead this program's output (root's too) anywhere.
bool May_Follow(const struct stat& link, const std::string& folder)
{
    struct stat place {};
    if (::stat(folder.c_str(), &place) != 0)
        return false;
    const bool shared = (place.st_mode & S_ISVTX) && (place.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == place.st_uid;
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

}  // namespace

// The folders on the way are resolved first, so that a descriptor is seen for
// what it is before its link (which leads to whatever the descriptor holds) is followed.
Destination Resolve_Destination(std::string path)
{
    for (int link = 0; link <= MaximumLinks; ++link) {
        char* folder = ::realpath(Folder_Of(path).c_str(), nullptr);
        if (!folder)
            return {Destination_Kind::Regular, path};  // the missing folder is said when the file is made
        const std::string full = Joined(folder, Name_Of(path));
        std::free(folder);
        if (const std::optional<int> descriptor = Own_Descriptor(full))
            return {Destination_Kind::Own_Descriptor, full, *descriptor};
        struct stat entry {};
        if (::lstat(full.c_str(), &entry) != 0)
            return {Destination_Kind::Regular, full};
        if (!S_ISLNK(entry.st_mode))
            return {S_ISREG(entry.st_mode) ? Destination_Kind::Regular : Destination_Kind::Device, full};
        if (!May_Follow(entry, Folder_Of(full)))
            return {Destination_Kind::Unresolved, full, EACCES};
        char target[PATH_MAX];
        const ssize_t length = ::readlink(full.c_str(), target, sizeof target - 1);
        if (length < 0)
            return {Destination_Kind::Unresolved, full, errno};
        const std::string leadsTo(target, static_cast<size_t>(length));
        path = leadsTo.starts_with('/') ? leadsTo : Joined(Folder_Of(full), leadsTo);
    }
    return {Destination_Kind::Unresolved, path, ELOOP};  // a loop of links, never replaced by a file
}

Unblocked_Descriptor::Unblocked_Descriptor(int descriptor)
{
    struct stat entry {};
    if (::fstat(descriptor, &entry) != 0)
        return;
    Socket = S_ISSOCK(entry.st_mode);
    if (S_ISREG(entry.st_mode) || Socket) {
        Own = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        return;
    }
    // A new opening of the same pipe or device, with a mode of its own.
    const std::string name = "/proc/self/fd/" + std::to_string(descriptor);
    Own = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Own < 0 && errno != ENXIO) {
        // One that this user may not open anew (another user's pipe) is written as it stands,
        // only as much as it takes at once.
        Own = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        Only_When_Writable = true;
    }
}

Unblocked_Descriptor::~Unblocked_Descriptor()
{
    if (Own >= 0)
        ::close(Own);
}

ssize_t Unblocked_Descriptor::Write(const void* data, size_t size) const
{
    if (Socket)
        return ::send(Own, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (Only_When_Writable) {
        // A writable pipe takes up to PIPE_BUF bytes at once.
        pollfd writable{Own, POLLOUT, 0};
        if (::poll(&writable, 1, 0) == 0) {
            errno = EAGAIN;
            return -1;
        }
        size = std::min<size_t>(size, PIPE_BUF);
    }
    return ::write(Own, data, size);
}

Pipe_Signal_Held::Pipe_Signal_Held()
{
    sigemptyset(&Pipe_Signal);
    sigaddset(&Pipe_Signal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &Pipe_Signal, &Earlier);
}

Pipe_Signal_Held::~Pipe_Signal_Held()
{
    if (!::sigismember(&Earlier, SIGPIPE)) {
        const timespec now{0, 0};
        while (::sigtimedwait(&Pipe_Signal, nullptr, &now) == SIGPIPE) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &Earlier, nullptr);
}
