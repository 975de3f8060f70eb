#include "updater_run.h"

#include "exchange/unattended_run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The caller's environment without its own settings of the updater and its platform, then the
// unattended environment the batches give serupdate, but for what the soak does its own way.
std::vector<std::string> Updater_Environment()
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry)
        variables.emplace_back(*entry);
    std::erase_if(variables, [](const std::string& variable) {
        return variable.starts_with("QT_QPA_PLATFORM=") || variable.starts_with("SERUPDATE_");
    });
    // Standard output carries only the status lines the soak checks, and the device memory is its
    // proof, not a record; the offscreen platform paints the window, so the soak covers that too.
    const std::set<std::string> ownWay{"QT_QPA_PLATFORM", Progress_Variable, Result_Variable};
    for (const Environment_Entry& entry : Unattended_Environment({}))
        if (!ownWay.contains(entry.Name))
            variables.push_back(entry.Name + "=" + entry.Value);
    variables.push_back("QT_QPA_PLATFORM=offscreen");
    return variables;
}

// The argv and envp form: the texts' own storage, ended by a null pointer.
std::vector<char*> Null_Ended(std::vector<std::string>& texts)
{
    // The pointers borrow from texts, which must stay alive and unchanged until the spawn; the
    // extra element stays null as the terminator.
    std::vector<char*> pointers(texts.size() + 1, nullptr);
    std::transform(texts.begin(), texts.end(), pointers.begin(), [](std::string& text) { return text.data(); });
    return pointers;
}

std::vector<std::string> Split_Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        // Empty lines are dropped and a last line without a newline is kept: "a\n\nb" gives "a"
        // and "b".
        if (end > begin)
            lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

// Reads what is waiting on the pipe; false once it has ended.
bool Take_Output(int pipe, std::string& output, int waitMs)
{
    pollfd p{pipe, POLLIN, 0};
    // A timeout is not an end: the caller may simply ask again.
    if (::poll(&p, 1, waitMs) <= 0)
        return true;
    char buffer[4096];
    const ssize_t n = ::read(pipe, buffer, sizeof buffer);
    if (n > 0)
        output.append(buffer, static_cast<size_t>(n));
    return n > 0 || (n < 0 && errno == EINTR);
}

}  // namespace

// Throws when the pipe or the program cannot be set up; how the program itself ends is reported in
// the result. onTick runs inside the loop, so a slow callback delays both the reading and the
// bound.
Updater_Result Run_Updater(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& errorFile, int boundMs, const std::function<void(int)>& onTick)
{
    int output[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child, which gets just the copy
    // made as its standard output.
    if (::pipe2(output, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = Updater_Environment();
    std::vector<char*> argvPointers = Null_Ended(argv), environmentPointers = Null_Ended(environment);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPointers.data(),
                                     environmentPointers.data());
    // Our write end must be closed as well, or the pipe would never report its end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    // posix_spawn returns the error number itself, hence strerror on the result and not on errno.
    if (failed != 0) {
        ::close(output[0]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(failed));
    }

    Updater_Result result;
    std::string text;
    int status = 0;
    rusage usage{};
    for (;;) {
        // Reading while the program runs keeps it from blocking on a full pipe.
        Take_Output(output[0], text, 10);
        const int elapsed = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        // Asked before the bound is checked, so a program that has just ended is not counted as
        // hung.
        if (::wait4(pid, &status, WNOHANG, &usage) == pid)
            break;
        if (elapsed > boundMs) {
            result.Hung = true;
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            break;
        }
        onTick(elapsed);
    }
    // What it printed before it ended; a child of its own that kept the pipe is not waited for.
    const auto drainUntil = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // A quiet pipe that is still open also returns true, so the deadline is what ends the loop
    // then.
    while (std::chrono::steady_clock::now() < drainUntil && Take_Output(output[0], text, 50)) {
    }
    ::close(output[0]);

    result.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // User 1 s 250000 us and system 0 s 500000 us give 1.75.
    result.ProcessorSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // One of the two is set and the other keeps its default; a kill at the bound normally shows as
    // SIGKILL beside Hung.
    if (WIFEXITED(status))
        result.ExitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.Signal = WTERMSIG(status);
    result.Lines = Split_Lines(text);
    return result;
}
