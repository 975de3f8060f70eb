// A program for the launcher's and the update dialogs' tests: appends one line to the file named by
// LAUNCH_PROBE_LOG (its process id, the QT_QPA_PLATFORM it got and each argument, tab-separated),
// then sleeps LAUNCH_PROBE_SLEEP_MS milliseconds. With LAUNCH_PROBE_WAIT_FOR it then waits, for up
// to a minute, until that file exists, and with LAUNCH_PROBE_RESULT it writes that text into the
// file SERUPDATE_RESULT names, as serupdate writes its result record. Last, with LAUNCH_PROBE_END,
// it writes the steady clock's reading in milliseconds into that file as it ends.
#include <chrono>
#include <cstdlib>
#include <filesystem>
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
    if (const char* awaited = std::getenv("LAUNCH_PROBE_WAIT_FOR")) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!std::filesystem::exists(awaited) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const char* result = std::getenv("LAUNCH_PROBE_RESULT");
    const char* resultPath = std::getenv("SERUPDATE_RESULT");
    if (result && resultPath)
        std::ofstream(resultPath) << result;
    if (const char* end = std::getenv("LAUNCH_PROBE_END"))
        std::ofstream(end) << std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count();
    return 0;
}
