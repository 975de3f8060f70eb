// simdevice: the simulated repeater for tests and demonstrations. It opens a pseudo-terminal, serves
// the boot loader side of the serial link on it (program and external memory, identifier, write,
// read and erase requests, acknowledgements and data replies) and injects faults on demand.
//
// The first line on standard output is the path of its port (/dev/pts/N). After that, each line on
// standard input is a control command, answered with one line on standard output ("ok ..." or
// "error ..."). The program ends at "quit", SIGTERM or SIGINT, and when standard input ends
// (unless --keep is given).
//
// Options (each has a control command of the same effect):
//   --no-pace                  answer at once, without modelling the wire   (pace on|off)
//   --delay MS                 device's own time before each answer, 2 ms   (delay MS)
//   --delay-data MS            the same before each data reply only         (delay-data MS)
//   --delay-ack MS             the same before each acknowledgement (and any other answer
//                              that is not a data reply) only               (delay-ack MS)
//   --strict err|silent        serve only the requests the updater is meant to send: block
//                              reads and writes (128 bytes at an area's first address plus a
//                              multiple of 128: program 0x4000-0x23FFF, 0x24000-0x27FFF,
//                              0x28000-0x3BFFF, the identification block at 0x3F000; external
//                              0x0000-0xFFFF, 0x10000-0x1FFFF), the erase of external memory
//                              and the 57-byte read of external memory at 0; answer anything
//                              else, and a frame of wrong length or checksum, with "ERR.\r" or
//                              not at all; off (the default) serves whatever it can parse
//                                                                            (strict off|err|silent)
//   --busy MODE                bytes that arrive, by their paced arrival time, while the device
//                              works on a request or sends an answer: queue (default: served in
//                              turn), lose (a request that begins then is lost whole), overrun
//                              (those bytes are lost; the rest of the frame is parsed as it is:
//                              when strict, "ERR.\r" or nothing; when not, the head of whatever
//                              is left is read as a request, so mostly "??:ERR!\r")
//                                                                            (busy MODE)
//   --slow-page MS[:BYTES]     the first write into each flash page of BYTES (1024) takes MS
//                              more, as a page erase does; counted afresh after an erase of
//                              the memory or a reset                         (slow-page MS [BYTES])
//   --ack-end cr|crlf|lfcr|none  what ends acknowledgements and refusals: CR (the default),
//                              CR LF, LF CR, or nothing                     (ack-end END)
//   --flash-deaf MS            after acknowledging a write, every byte that arrives in the next
//                              MS is lost (the flash is programmed)        (flash-deaf MS)
//   --adapter ftdi[:MS[:FILE]]  an FTDI-like USB adapter between the line and the computer: what
//                              the device sends is held until 62 bytes have come or the latency
//                              timer of MS (16) runs out; read from FILE (the adapter's
//                              latency_timer in a simulated /sys) where given
//                                                        (adapter ftdi [MS [FILE]] | adapter none)
//   --banner TEXT              what the device sends after a reset ("\r\nBOOT O.K.\r\n"
//                              unless given; \r, \n, \\ as escapes)          (banner [TEXT])
//   --id N                     identifier in the identification block at 0x3F000 (first four
//                              bytes, big-endian); 0 unless given            (id N)
//   --link PATH                also reach the port through a symbolic link  (link PATH)
//   --load MEM:ADDR:FILE       copy FILE into memory at ADDR                 (load MEM ADDR FILE)
//   --log FILE                 append the head of every request to FILE     (log FILE)
//   --fault NAME[:COUNT[:ARG[:SKIP]]]  arm a fault for the next COUNT answers after SKIP
//                                      (fault NAME [COUNT [ARG [SKIP]]])
//   --silent                   answer nothing at all                        (silent on|off)
//   --keep                     keep running after standard input ends
// Further control commands:
//   dump MEM ADDR LENGTH FILE  write LENGTH bytes of memory at ADDR to FILE
//   erase MEM                  blank a memory (0xFF)
//   fault clear                disarm every fault
//   vanish                     close the port for good, as when a USB adapter is pulled out
//   lose-rate N [SEED]         lose each answer with a chance of N in 10000, drawn from SEED
//   stats                      "ok requests R writes W reads D erases E refused F"
//   reset [MS]                 reset now: the answer on the line stops, queued ones are
//                              dropped, and MS (100) later the banner is sent; nothing that
//                              arrives before it has left is taken
//   ping                       "ok"
// MEM is "program" (selector 00, 256 KiB) or "external" (selector 01, 128 KiB); numbers may be
// decimal or 0x-hexadecimal. Faults: lose, corrupt, corrupt-write, late, split, lower, trailer,
// short, garbage, endless, twice, reset, quiet (see faults.h).
//
// The line runs at 115200 bit/s (ten bit times a byte) in both directions: a request is served
// when its last byte would have arrived on a real wire, and answers leave at wire speed. Like a
// real device it handles one request at a time: each answer begins its device delay after the
// request is complete or after the previous answer has left, whichever is later; the device is
// busy from a request's end until its answer has left, which the busy mode judges each arriving
// byte against.

#include "control.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t Stop_Requested = 0;

void On_Stop_Signal(int)
{
    Stop_Requested = 1;
}

// Turns the command-line options into control commands.
bool Options_To_Commands(int argc, char** argv, std::vector<std::string>& commands, bool& keep)
{
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        auto spaced = [](std::string text) {
            for (char& c : text)
                if (c == ':')
                    c = ' ';
            return text;
        };
        // Options of one value that stand for the command of their name; where marked, colons
        // part the command's values (--fault lose:3 is "fault lose 3").
        static const std::pair<const char*, bool> valued[] = {
            {"delay", false},   {"delay-data", false}, {"delay-ack", false},  {"strict", false},
            {"busy", false},    {"slow-page", true},   {"ack-end", false},    {"adapter", true},
            {"flash-deaf", false}, {"banner", false},  {"id", false},         {"link", false},
            {"log", false},     {"fault", true},
        };
        const auto command = std::find_if(std::begin(valued), std::end(valued),
                                          [&option](const auto& v) { return option == std::string("--") + v.first; });
        std::string v;
        if (option == "--no-pace")
            commands.push_back("pace off");
        else if (option == "--silent")
            commands.push_back("silent on");
        else if (option == "--keep")
            keep = true;
        else if (command != std::end(valued) && value(v))
            commands.push_back(command->first + (" " + (command->second ? spaced(v) : v)));
        else if (option == "--load" && value(v)) {
            // MEM:ADDR:FILE; the file name may itself hold colons.
            size_t first = v.find(':');
            size_t second = first == std::string::npos ? first : v.find(':', first + 1);
            if (second == std::string::npos)
                return false;
            commands.push_back("load " + v.substr(0, first) + " " + v.substr(first + 1, second - first - 1) + " "
                               + v.substr(second + 1));
        } else
            return false;
    }
    return true;
}

void Serve_Control_Input(Sim_Device& device, std::string& pending, bool& inputOpen)
{
    char buffer[4096];
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        if (n == 0 || (errno != EINTR && errno != EAGAIN))
            inputOpen = false;
        return;
    }
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::cout << device.Command(line) << std::endl;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> commands;
    bool keep = false;
    if (!Options_To_Commands(argc, argv, commands, keep)) {
        std::cerr << "usage: simdevice [--no-pace] [--delay MS] [--delay-data MS] [--delay-ack MS] [--strict err|silent]"
                     " [--busy queue|lose|overrun] [--slow-page MS[:PAGE_BYTES]] [--ack-end END] [--adapter ftdi[:MS[:FILE]]] [--flash-deaf MS] [--banner TEXT] [--id N] [--link PATH]"
                     " [--load MEM:ADDR:FILE] [--log FILE] [--fault NAME[:COUNT[:ARG[:SKIP]]]] [--silent] [--keep]\n";
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTERM, On_Stop_Signal);
    std::signal(SIGINT, On_Stop_Signal);

    Sim_Device device;
    for (const std::string& command : commands) {
        std::string answer = device.Command(command);
        if (answer.rfind("ok", 0) != 0) {
            std::cerr << "simdevice: " << command << ": " << answer << '\n';
            return 2;
        }
    }
    std::cout << device.Line.Path() << std::endl;

    bool inputOpen = true;
    std::string pending;
    while (device.Running && !Stop_Requested && (inputOpen || keep)) {
        using Clock = Serial_Line::Clock;
        pollfd fds[2];
        nfds_t count = 0;
        if (inputOpen)
            fds[count++] = {STDIN_FILENO, POLLIN, 0};
        int lineIndex = -1;
        if (device.Line.Present()) {
            lineIndex = static_cast<int>(count);
            fds[count++] = {device.Line.Handle(), static_cast<short>(POLLIN | (device.Line.Blocked() ? POLLOUT : 0)), 0};
        }
        auto now = Clock::now();
        timespec timeout{};
        timespec* wait = nullptr;
        if (auto wake = device.Line.NextWake(now)) {
            auto left = std::max(*wake - now, Clock::duration::zero());
            auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timeout = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
            wait = &timeout;
        }
        if (::ppoll(fds, count, wait, nullptr) < 0 && errno != EINTR)
            break;
        now = Clock::now();
        if (inputOpen && fds[0].revents)
            Serve_Control_Input(device, pending, inputOpen);
        if (lineIndex >= 0 && device.Line.Present() && (fds[lineIndex].revents & POLLIN))
            device.Take(device.Line.Receive(now));
        device.Line.Transmit(now);
    }
    return 0;
}
