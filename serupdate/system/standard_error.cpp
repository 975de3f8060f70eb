#include "system/standard_error.h"

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void Unblock_Standard_Error()
{
    std::signal(SIGPIPE, SIG_IGN);
    struct stat entry {};
    if (::fstat(STDERR_FILENO, &entry) != 0 || !(S_ISFIFO(entry.st_mode) || S_ISCHR(entry.st_mode)))
        return;
    const int own = ::open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (own < 0)
        return;
    ::dup2(own, STDERR_FILENO);
    ::close(own);
}
