// usbplug: a world of simulated USB serial adapters for the demo. Run under umockdev-wrapper, it
// starts COMMAND (the configurator) in a device bed of its own and then takes lines on standard
// input:
//   plug   plugs in one more adapter (ttyUSB0, ttyUSB1, ...; FT232R USB UART by FTDI, serial
//          numbers DEMO0001, DEMO0002, ...) with a simulated device at the end of its cable; the
//          device's answers come as through an FTDI chip (16 ms latency timer, 1 ms while the
//          driver's low-latency mode is on)
//   pull   pulls out the adapter plugged in last; its device goes with it
// It ends with COMMAND, with its exit status, and passes SIGTERM, SIGINT and SIGHUP on to it.
//
//   umockdev-wrapper usbplug [--simdevice PATH] -- COMMAND [ARG...]
// PATH is the simulated device's program, beside usbplug's own unless given.

#include "usb_bed.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

volatile std::sig_atomic_t Passed_Signal = 0;

void On_Signal(int number)
{
    Passed_Signal = number;
}

// The signals passed on are held back except while waiting, so that none comes between a look
// at Passed_Signal and the wait; the programs started get them as usual.
sigset_t Passed_Signals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, number);
    return set;
}

pid_t Spawn(std::vector<std::string> words, posix_spawn_file_actions_t* actions)
{
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, argv[0], actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return failed == 0 ? pid : -1;
}

// An adapter in the bed and the simulated device on its line, which ends when its input closes.
struct Plugged {
    Usb_Adapter Adapter;
    std::string Terminal;  // the simulated device's, where the adapter's node leads
    pid_t Device = -1;
    int Device_Input = -1;
};

class Adapters {
public:
    Adapters(Usb_Bed& bed, std::string simdevice) : Bed(bed), Simdevice(std::move(simdevice)) {}
    ~Adapters()
    {
        while (!Plugged_In.empty())
            Pull();
    }

    void Plug()
    {
        // The lowest free number, as the kernel gives it (adapters are pulled out last in, first out).
        const int n = static_cast<int>(Plugged_In.size());
        Plugged plugged;
        plugged.Adapter.Bus_Port = "1-" + std::to_string(n + 2);
        plugged.Adapter.Tty = "ttyUSB" + std::to_string(n);
        char serial[16];
        std::snprintf(serial, sizeof serial, "DEMO%04d", n + 1);
        plugged.Adapter.Serial = serial;
        if (!Start_Device(plugged)) {
            std::cerr << "usbplug: the simulated device " << Simdevice << " did not start\n";
            return;
        }
        try {
            Bed.Plug(plugged.Adapter, plugged.Terminal);
        } catch (const std::exception& e) {
            std::cerr << "usbplug: " << e.what() << '\n';
            End_Device(plugged);
            return;
        }
        // The device's answers reach the computer as through an FTDI chip, at the latency timer
        // its driver sets.
        const std::string adapter = "adapter ftdi " + std::to_string(plugged.Adapter.Latency_Timer) + " "
                                    + Bed.Latency_Timer_File(plugged.Adapter) + "\n";
        if (::write(plugged.Device_Input, adapter.data(), adapter.size()) != static_cast<ssize_t>(adapter.size()))
            std::cerr << "usbplug: the simulated device did not take its adapter\n";
        Plugged_In.push_back(plugged);
        const Usb_Adapter& a = plugged.Adapter;
        std::cout << "usbplug: plugged in " << a.Tty << " (" << a.Product << ", " << a.Maker << ", serial " << a.Serial
                  << ") as /dev/" << a.Tty << ", a simulated device at its other end" << std::endl;
    }

    void Pull()
    {
        if (Plugged_In.empty()) {
            std::cout << "usbplug: no adapter is plugged in" << std::endl;
            return;
        }
        Plugged plugged = Plugged_In.back();
        Plugged_In.pop_back();
        Bed.Pull(plugged.Adapter);
        End_Device(plugged);
        std::cout << "usbplug: pulled out " << plugged.Adapter.Tty << std::endl;
    }

private:
    // The simulated device; its first line names its terminal.
    bool Start_Device(Plugged& plugged)
    {
        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0)
            return false;
        if (::pipe2(output, O_CLOEXEC) != 0) {
            ::close(input[0]);
            ::close(input[1]);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        plugged.Device = Spawn({Simdevice}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        plugged.Device_Input = input[1];
        // Nothing (an end) when it could not start.
        char c = 0;
        while (plugged.Device > 0 && ::read(output[0], &c, 1) == 1 && c != '\n')
            plugged.Terminal += c;
        ::close(output[0]);
        const bool started = c == '\n';
        if (!started)
            End_Device(plugged);
        return started;
    }

    static void End_Device(Plugged& plugged)
    {
        ::close(plugged.Device_Input);
        if (plugged.Device > 0)
            ::waitpid(plugged.Device, nullptr, 0);
        plugged.Device = -1;
    }

    Usb_Bed& Bed;
    std::string Simdevice;
    std::vector<Plugged> Plugged_In;
};

int Usage()
{
    std::cerr << "usage: umockdev-wrapper usbplug [--simdevice PATH] -- COMMAND [ARG...]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string simdevice = (std::filesystem::canonical("/proc/self/exe").parent_path() / "simdevice").string();
    int i = 1;
    for (; i < argc && std::string(argv[i]) != "--"; ++i) {
        if (std::string(argv[i]) == "--simdevice" && i + 1 < argc)
            simdevice = argv[++i];
        else
            return Usage();
    }
    if (i + 1 >= argc)
        return Usage();
    std::vector<std::string> command(argv + i + 1, argv + argc);

    std::signal(SIGPIPE, SIG_IGN);
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        std::signal(number, On_Signal);
    const sigset_t passed = Passed_Signals();
    sigset_t waiting;
    ::sigprocmask(SIG_BLOCK, &passed, &waiting);
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        sigdelset(&waiting, number);
    try {
        Usb_Bed bed;
        Adapters adapters(bed, simdevice);
        const pid_t child = Spawn(command, nullptr);
        if (child < 0) {
            std::cerr << "usbplug: cannot start " << command[0] << '\n';
            return 127;
        }
        const int childHandle = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
        std::cout << "usbplug: type \"plug\" to plug in a USB serial adapter with a simulated device behind it, "
                     "\"pull\" to pull it out again" << std::endl;
        bool inputOpen = true;
        std::string pending;
        int status = 0;
        for (;;) {
            if (Passed_Signal) {
                ::kill(child, Passed_Signal);
                Passed_Signal = 0;
            }
            pollfd fds[2] = {{childHandle, POLLIN, 0}, {inputOpen ? STDIN_FILENO : -1, POLLIN, 0}};
            const timespec slice{0, 200'000'000};
            if (::ppoll(fds, 2, childHandle < 0 ? &slice : nullptr, &waiting) < 0 && errno != EINTR) {
                ::waitpid(child, &status, 0);  // no more plugging, but the program's end is still its own
                break;
            }
            if (::waitpid(child, &status, WNOHANG) == child)
                break;
            if (!inputOpen || !(fds[1].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                inputOpen = n < 0 && errno == EINTR;
                continue;
            }
            pending.append(buffer, static_cast<size_t>(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (line == "plug")
                    adapters.Plug();
                else if (line == "pull")
                    adapters.Pull();
                else if (!line.empty())
                    std::cout << "usbplug: \"plug\" or \"pull\", not \"" << line << "\"" << std::endl;
            }
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } catch (const std::exception& e) {
        std::cerr << "usbplug: " << e.what() << '\n';
        return 2;
    }
}
