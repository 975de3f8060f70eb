// A program for the launcher's and the update dialogs' tests: appends one line to the file named by
// LAUNCH_PROBE_LOG (its process id, the QT_QPA_PLATFORM it got and each argument, tab-separated),
// then sleeps LAUNCH_PROBE_SLEEP_MS milliseconds.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (const char* log = std::getenv("LAUNCH_PROBE_LOG")) {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        std::ofstream out(log, std::ios::app);
        out << ::getpid() << '\t' << (platform ? platform : "");
        for (int i = 1; i < argc; ++i)
            out << '\t' << argv[i];
        out << '\n';
    }
    if (const char* sleep = std::getenv("LAUNCH_PROBE_SLEEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(sleep)));
    return 0;
}
