#pragma once

// Starts the simulated device (BIN_DIR/simdevice) for a test and steers it through its control
// commands. The device's port path is known once the constructor returns; the destructor ends
// the device and removes the helper's temporary files. Failures throw std::runtime_error.
//
//   SimDevice device({"--no-pace", "--delay", "0", "--id", "37"});
//   Terminal_Port port; port.SetDeviceName(device.Port()); ...
//   device.Ok("fault lose 1");
//   std::vector<uint8_t> area = device.Read("program", 0x24000, 384);

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class SimDevice {
public:
    explicit SimDevice(std::vector<std::string> options = {})
    {
        const char* binDir = std::getenv("BIN_DIR");
        std::string program = std::string(binDir ? binDir : ".") + "/simdevice";
        char folder[] = "/tmp/simdevice-XXXXXX";
        if (!::mkdtemp(folder))
            throw std::runtime_error("cannot make a temporary folder");
        Folder = folder;

        int toDevice[2], fromDevice[2];
        if (::pipe2(toDevice, O_CLOEXEC) != 0 || ::pipe2(fromDevice, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make pipes");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toDevice[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromDevice[1], STDOUT_FILENO);
        std::vector<char*> argv{program.data()};
        for (std::string& option : options)
            argv.push_back(option.data());
        argv.push_back(nullptr);
        int failed = ::posix_spawn(&Pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toDevice[0]);
        ::close(fromDevice[1]);
        Input = toDevice[1];
        Output = fromDevice[0];
        if (failed != 0) {
            Pid = -1;
            End();
            throw std::runtime_error("cannot start " + program);
        }
        try {
            PortPath = ReadLine();
        } catch (...) {
            End();
            throw;
        }
    }

    ~SimDevice() { End(); }

    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    const std::string& Port() const { return PortPath; }
    const std::string& TempFolder() const { return Folder; }

    // Sends one control command and returns the device's answer line.
    std::string Command(const std::string& line)
    {
        std::string text = line + "\n";
        if (::write(Input, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("simdevice does not take commands");
        return ReadLine();
    }

    // Sends a command that must succeed.
    void Ok(const std::string& line)
    {
        std::string answer = Command(line);
        if (answer.rfind("ok", 0) != 0)
            throw std::runtime_error("simdevice: " + line + ": " + answer);
    }

    // Copies bytes into a memory ("program" or "external") at an address.
    void Write(const std::string& memory, uint32_t address, const std::vector<uint8_t>& bytes)
    {
        std::string path = Folder + "/load.bin";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        Ok("load " + memory + " " + std::to_string(address) + " " + path);
    }

    // Returns length bytes of a memory at an address.
    std::vector<uint8_t> Read(const std::string& memory, uint32_t address, uint32_t length)
    {
        std::string path = Folder + "/dump.bin";
        Ok("dump " + memory + " " + std::to_string(address) + " " + std::to_string(length) + " " + path);
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Counters of served requests, from "stats".
    struct Stats {
        int Requests = 0, Writes = 0, Reads = 0, Erases = 0, Refused = 0;
    };
    Stats Counted()
    {
        Stats s;
        std::string answer = Command("stats");
        if (std::sscanf(answer.c_str(), "ok requests %d writes %d reads %d erases %d refused %d", &s.Requests,
                        &s.Writes, &s.Reads, &s.Erases, &s.Refused) != 5)
            throw std::runtime_error("simdevice: stats: " + answer);
        return s;
    }

    // Starts the request log and returns the path of the file it goes to; each line is the head of
    // one request: selector (2 hex digits), address (6), command (2), byte count (4).
    std::string StartLog()
    {
        std::string path = Folder + "/requests.log";
        Ok("log " + path);
        return path;
    }

    static std::vector<std::string> LogLines(const std::string& path)
    {
        std::vector<std::string> lines;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    void End()
    {
        if (Input >= 0)
            ::close(Input);  // the device ends when its control input ends
        Input = -1;
        if (Pid > 0 && !Reap(std::chrono::seconds(5))) {
            ::kill(Pid, SIGKILL);
            Reap(std::chrono::seconds(5));
        }
        if (Output >= 0)
            ::close(Output);
        Output = -1;
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    std::string ReadLine()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            size_t end = Pending.find('\n');
            if (end != std::string::npos) {
                std::string line = Pending.substr(0, end);
                Pending.erase(0, end + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{Output, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                throw std::runtime_error("simdevice did not answer");
            char buffer[512];
            ssize_t n = ::read(Output, buffer, sizeof buffer);
            if (n <= 0)
                throw std::runtime_error("simdevice ended");
            Pending.append(buffer, static_cast<size_t>(n));
        }
    }

    bool Reap(std::chrono::seconds within)
    {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(Pid, nullptr, WNOHANG) == Pid) {
                Pid = -1;
                return true;
            }
            ::usleep(5000);
        }
        return false;
    }

    pid_t Pid = -1;
    int Input = -1;
    int Output = -1;
    std::string PortPath;
    std::string Pending;
    std::string Folder;
};
