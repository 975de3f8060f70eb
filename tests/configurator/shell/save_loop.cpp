// save_loop WORKSPACE [STEP N]: saves the two versions of every configurator file in turn, for
// ever, with the configurator's own writers, until it is killed. Prints one line once it has
// begun.
//
// With STEP and N it kills itself right after the N-th step of that kind of the writer, counted
// over all files, after printing "stopped after STEP TEMPORARY_PATH" of the replacement it stopped;
// it ends with status 3 when the writer does not take that step often enough.
// Steps: create (the temporary file, still empty), write (half of the data written), sync-file
// (the complete data synced), rename (over the old file), sync-folder (the folder synced).
#include "files/atomic_file.h"
#include "save_versions.h"
#include "widgets/message_box.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>

namespace {

std::string Stop_Step;
int Stop_Left = 0;
std::map<int, std::string> Temporary_Of;  // open temporary files by descriptor
std::string Last_Renamed;                 // the temporary path of the last rename

// Counts a step of the writer and ends the process at the chosen one.
void Step(const char* step, const std::string& temporary)
{
    if (Stop_Step != step || --Stop_Left > 0)
        return;
    std::printf("stopped after %s %s\n", step, temporary.c_str());
    std::fflush(stdout);
    std::raise(SIGKILL);
}

void Stop_At_Steps()
{
    const Atomic_File_Calls system = System_Atomic_File_Calls();
    Atomic_File_Calls calls = system;
    calls.Open = [system](const char* path, int flags, mode_t mode) {
        const int fd = system.Open(path, flags, mode);
        if (fd >= 0 && (flags & O_CREAT)) {
            Temporary_Of[fd] = path;
            Step("create", path);
        }
        return fd;
    };
    calls.Write = [system](int fd, const void* data, size_t size) -> ssize_t {
        if (Stop_Step == "write" && Stop_Left == 1 && size > 1) {
            const ssize_t half = system.Write(fd, data, size / 2);
            if (half > 0)
                Step("write", Temporary_Of[fd]);
            return half;
        }
        const ssize_t written = system.Write(fd, data, size);
        if (written > 0)
            Step("write", Temporary_Of[fd]);
        return written;
    };
    calls.Sync = [system](int fd) {
        const int result = system.Sync(fd);
        struct stat status {};
        if (result == 0 && ::fstat(fd, &status) == 0) {
            if (S_ISDIR(status.st_mode))
                Step("sync-folder", Last_Renamed);
            else
                Step("sync-file", Temporary_Of[fd]);
        }
        return result;
    };
    calls.Rename = [system](const char* from, const char* to) {
        const int result = system.Rename(from, to);
        if (result == 0) {
            Last_Renamed = from;
            Step("rename", from);
        }
        return result;
    };
    Set_Atomic_File_Calls(std::move(calls));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: save_loop WORKSPACE [STEP N]\n");
        return 2;
    }
    const QString workspace = QString::fromLocal8Bit(argv[1]);
    Set_Message_Handler([](MessageKind, const QString& text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::exit(1);
        return MessageAnswer::Ok;
    });
    if (argc == 4) {
        Stop_Step = argv[2];
        Stop_Left = std::atoi(argv[3]);
        Stop_At_Steps();
    }
    // Each version replaces four files, each with every step once: a step that has not come in
    // twice the versions it needs never will.
    const int passes = argc == 4 ? 2 * ((Stop_Left + 3) / 4) : 0;
    std::puts("saving");
    std::fflush(stdout);
    for (int pass = 0;; ++pass) {
        if (passes > 0 && pass == passes) {
            std::fprintf(stderr, "the writer took no step %s %s times\n", argv[2], argv[3]);
            return 3;
        }
        if (!Save_Version(workspace, pass % 2))
            return 1;
    }
}
