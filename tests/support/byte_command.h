#pragma once

// A program started as a shell starts it, with its arguments and environment as bytes (QProcess
// passes only text, which cannot hold a path that is not valid UTF-8), its standard output and
// error read whole, and the run bounded.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

struct Byte_Run {
    bool Ended = false;  // false: it outlived its bound and was killed
    int Exit = -1;       // its exit status; -1 when it ended by a signal
    std::string Output, Errors;
    double Seconds = 0;
};

struct Byte_Command {
    std::string Program;
    std::vector<std::string> Arguments;
    // NAME=VALUE replaces or adds a setting of this process's environment; NAME alone removes it.
    std::vector<std::string> Settings;
    // (descriptor of the test, descriptor of the program): handed in as they stand. Standard
    // output and error given so are not read.
    std::vector<std::pair<int, int>> Handed_In;
    int Bound_Seconds = 120;

    Byte_Run Run() const
    {
        Byte_Run run;
        int output[2], errors[2];
        if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0)
            return run;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
        for (const auto& [from, to] : Handed_In)
            posix_spawn_file_actions_adddup2(&actions, from, to);
        std::vector<std::string> strings{Program};
        strings.insert(strings.end(), Arguments.begin(), Arguments.end());
        std::vector<char*> argv;
        for (std::string& text : strings)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = Environment();
        std::vector<char*> envp;
        for (std::string& text : environment)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        const auto started = std::chrono::steady_clock::now();
        pid_t pid = -1;
        const int failed = ::posix_spawn(&pid, Program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        ::close(errors[1]);
        if (failed == 0)
            Collect(pid, output[0], errors[0], run, started);
        ::close(output[0]);
        ::close(errors[0]);
        return run;
    }

private:
    std::vector<std::string> Environment() const
    {
        std::vector<std::string> environment;
        const auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
        for (char** entry = environ; *entry; ++entry) {
            bool replaced = false;
            for (const std::string& setting : Settings)
                replaced = replaced || name(setting) == name(*entry);
            if (!replaced)
                environment.emplace_back(*entry);
        }
        for (const std::string& setting : Settings)
            if (setting.find('=') != std::string::npos)
                environment.push_back(setting);
        return environment;
    }

    void Collect(pid_t pid, int output, int errors, Byte_Run& run, std::chrono::steady_clock::time_point started) const
    {
        const auto deadline = started + std::chrono::seconds(Bound_Seconds);
        bool outputOpen = true, errorsOpen = true;
        int status = 0;
        bool exited = false;
        while (!exited || outputOpen || errorsOpen) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return;
            }
            pollfd ends[2] = {{outputOpen ? output : -1, POLLIN, 0}, {errorsOpen ? errors : -1, POLLIN, 0}};
            ::poll(ends, 2, 20);
            char buffer[4096];
            if (outputOpen && ends[0].revents) {
                const ssize_t n = ::read(output, buffer, sizeof buffer);
                outputOpen = n > 0 || (n < 0 && errno == EINTR);
                if (n > 0)
                    run.Output.append(buffer, static_cast<size_t>(n));
            }
            if (errorsOpen && ends[1].revents) {
                const ssize_t n = ::read(errors, buffer, sizeof buffer);
                errorsOpen = n > 0 || (n < 0 && errno == EINTR);
                if (n > 0)
                    run.Errors.append(buffer, static_cast<size_t>(n));
            }
            if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            }
        }
        run.Ended = true;
        run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};
