#pragma once

#include "system_helpers/system_result.h"

#include <functional>
#include <string>
#include <sys/types.h>

// The calls a folder sync goes through; tests put their own in place to watch or stop them.
struct Folder_Sync_Calls {
    std::function<int(const char* path, int flags, mode_t mode)> Open;
    std::function<int(int fd)> Sync;
};
Folder_Sync_Calls System_Folder_Sync_Calls();

// The folder that holds `path`: "." for a bare name, "/" for a name in the root.
std::string Folder_Of_Path(const std::string& path);

// Syncs the folder that holds `path`, so that a rename into it, or a file made in it, outlives a
// power cut as the file's own sync does for its data.
System_Result Sync_Folder_Of(const std::string& path, const Folder_Sync_Calls& calls = System_Folder_Sync_Calls());
