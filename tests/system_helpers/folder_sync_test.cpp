/*
 * Checks how a folder is derived from a file's path and how that folder is synced. The second test
 * wraps the system's calls in lambdas that note each step before passing it on, so a real folder
 * is opened while the order is compared; the shared syncError turns the sync into a failure.
 */
#include "system_helpers/folder_sync.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(FolderSync, TheFolderOfAPath)
{
    EXPECT_EQ(Folder_Of_Path("/work/PROJECTS/Plant1/ParGen.xml"), "/work/PROJECTS/Plant1");
    EXPECT_EQ(Folder_Of_Path("PROJECTS/history.csv"), "PROJECTS");
    EXPECT_EQ(Folder_Of_Path("history.csv"), ".");
    // The root keeps its slash, as cutting the path before it would leave nothing.
    EXPECT_EQ(Folder_Of_Path("/history.csv"), "/");
}

// The folder itself is opened and synced, nothing else; a failure of either step is said.
TEST(FolderSync, SyncsTheFolderItselfAndSaysAFailure)
{
    char folder[] = "/tmp/folder-sync-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    // This file is never created: only its folder has to exist.
    const std::string file = std::string(folder) + "/saved.xml";

    const Folder_Sync_Calls system = System_Folder_Sync_Calls();
    std::vector<std::string> steps;
    int syncError = 0;
    Folder_Sync_Calls watched{
        .Open =
            [&](const char* path, int flags, mode_t mode) {
                steps.push_back(std::string("open ") + path + ((flags & O_DIRECTORY) ? " as a folder" : ""));
                return system.Open(path, flags, mode);
            },
        .Sync =
            [&](int fd) {
                struct stat info {};
                steps.push_back(::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) ? "sync a folder" : "sync");
                if (syncError == 0)
                    return system.Sync(fd);
                // Set last, because the calls above could change errno themselves.
                errno = syncError;
                return -1;
            },
    };
    EXPECT_TRUE(Sync_Folder_Of(file, watched).Ok());
    EXPECT_EQ(steps, (std::vector<std::string>{"open " + std::string(folder) + " as a folder", "sync a folder"}));

    syncError = EIO;
    EXPECT_EQ(Sync_Folder_Of(file, watched).Error_Number(), EIO);

    EXPECT_TRUE(Sync_Folder_Of(file).Ok());
    // The folder "missing" was never made, so here the failure comes from opening it.
    EXPECT_EQ(Sync_Folder_Of(std::string(folder) + "/missing/saved.xml").Error_Number(), ENOENT);
    ::rmdir(folder);
}

}  // namespace
