/*
 * Makes a directory entry durable: the folder part is cut from a path, opened as a directory and
 * synced. Open and fsync go through replaceable calls, while close goes straight to the system.
 */
#include "system_helpers/folder_sync.h"

#include <fcntl.h>
#include <unistd.h>

Folder_Sync_Calls System_Folder_Sync_Calls()
{
    return {
        .Open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        .Sync = [](int fd) { return ::fsync(fd); },
    };
}

std::string Folder_Of_Path(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

System_Result Sync_Folder_Of(const std::string& path, const Folder_Sync_Calls& calls)
{
    const int fd = calls.Open(Folder_Of_Path(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return System_Result::Last_Error();
    // The error is taken from errno here, before close can overwrite it.
    const System_Result synced = calls.Sync(fd) == 0 ? System_Result() : System_Result::Last_Error();
    ::close(fd);  // opened for reading only: its close has nothing left to lose
    return synced;
}
