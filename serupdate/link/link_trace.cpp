#include "link/link_trace.h"

#include "system_helpers/write_all.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t WriteAtSize = 64 * 1024;                  // a queue this long is written at once
constexpr auto WriteEvery = std::chrono::milliseconds(200);  // else it is written this often
constexpr int64_t LastLineRoom = 96;                        // kept free for the line that ends the trace

std::string Shown_As_Bytes(const std::string& name)
{
    return LinkTrace::Shown(name.data(), static_cast<int>(name.size()), static_cast<int>(name.size()));
}

// The bound SERUPDATE_TRACE_LIMIT asks for; a value that is no such bound is said and left aside.
int64_t Limit_From(const char* text, const LinkTrace::Name_Shown& shown)
{
    if (!text || !*text)
        return LinkTrace::DefaultLimit;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (errno == 0 && *end == '\0' && value >= LinkTrace::MinimumLimit && value <= LinkTrace::MaximumLimit)
        return value;
    std::fprintf(stderr,
                 "serupdate: SERUPDATE_TRACE_LIMIT=\"%s\" ignored: not a number of bytes from %lld to %lld; the "
                 "trace keeps to %lld bytes\n",
                 shown(text).c_str(), static_cast<long long>(LinkTrace::MinimumLimit), static_cast<long long>(LinkTrace::MaximumLimit),
                 static_cast<long long>(LinkTrace::DefaultLimit));
    return LinkTrace::DefaultLimit;
}

// The writer's waits for a stalled reader are cut in slices this long, to see the trace end.
constexpr int PollSliceMs = 100;

}  // namespace

std::unique_ptr<LinkTrace> LinkTrace::From_Environment(const Name_Shown& shown)
{
    const char* path = std::getenv("SERUPDATE_TRACE");
    if (!path || !*path)
        return nullptr;
    const Name_Shown show = shown ? shown : Shown_As_Bytes;
    auto trace = std::make_unique<LinkTrace>(path, Limit_From(std::getenv("SERUPDATE_TRACE_LIMIT"), show), show);
    if (!trace->Opened()) {
        std::fprintf(stderr, "serupdate: no trace: %s\n", trace->Problem().c_str());
        return nullptr;
    }
    return trace;
}

LinkTrace::LinkTrace(const std::string& path, int64_t limit, const Name_Shown& shown)
    : Limit(limit), Shown_Path(shown ? shown(path) : Shown_As_Bytes(path))
{
    // Without O_NONBLOCK, a pipe that nobody reads would hold the program here for good.
    Handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (Handle < 0) {
        OpenProblem = Shown_Path + ": " + (errno == ENXIO ? "a pipe that nobody reads" : std::strerror(errno));
        return;
    }
    struct stat info{};
    Size = ::fstat(Handle, &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : 0;
    Full = Size + LastLineRoom > Limit;
    Writer = std::thread([this] { Write_Queued(); });
}

LinkTrace::~LinkTrace()
{
    if (Writer.joinable()) {
        {
            std::lock_guard lock(Mutex);
            Stopping = true;
            Give_Up_At = End_Deadline.value_or(std::chrono::steady_clock::now() + ExitGrace);
        }
        Wake.notify_all();
        Writer.join();
    }
    if (Handle >= 0)
        ::close(Handle);
    if (!Write_Problem.empty())
        std::fprintf(stderr, "serupdate: the trace was cut short: %s: %s\n", Shown_Path.c_str(), Write_Problem.c_str());
}

void LinkTrace::Set_End_Deadline(std::chrono::steady_clock::time_point at)
{
    std::lock_guard lock(Mutex);
    End_Deadline = at;
}

void LinkTrace::Line(const std::string& text)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Began);
    char stamp[24];
    const int stampLength = std::snprintf(stamp, sizeof stamp, "%8lld ", static_cast<long long>(ms.count()));
    const int64_t length = stampLength + static_cast<int64_t>(text.size()) + 1;
    bool wakeWriter = false;
    {
        std::lock_guard lock(Mutex);
        if (Full || Handle < 0)
            return;
        if (Size + length + LastLineRoom > Limit) {
            Full = true;
            Queue.append(stamp, stampLength)
                .append("trace ends: the file has reached its limit of " + std::to_string(Limit) + " bytes\n");
        } else {
            Queue.append(stamp, stampLength).append(text).push_back('\n');
            Size += length;
        }
        wakeWriter = Queue.size() >= WriteAtSize;
    }
    if (wakeWriter)
        Wake.notify_one();
}

void LinkTrace::Linef(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    Line(text);
}

void LinkTrace::Write_Queued()
{
    // A reader that goes away must end the trace, not the program: the write then fails with EPIPE.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    std::unique_lock lock(Mutex);
    for (;;) {
        Wake.wait_for(lock, WriteEvery, [this] { return Stopping || Queue.size() >= WriteAtSize; });
        std::string text;
        text.swap(Queue);
        const bool last = Stopping;
        lock.unlock();
        Flush(text);
        lock.lock();
        if (last && Queue.empty())
            return;
    }
}

void LinkTrace::Flush(const std::string& text)
{
    const Write_Outcome outcome = Write_All(Handle, text.data(), text.size(), [this] {
        return Wait_Until_Writable() ? System_Result() : System_Result::Error(ETIMEDOUT);
    });
    const int error = outcome.Result.Error_Number();
    if (error == ETIMEDOUT) {
        // The trace has ended and its reader still does not read: the rest is dropped.
        Write_Problem = "its reader did not read the last " + std::to_string(text.size() - outcome.Written) + " bytes";
    } else if (error != 0) {
        // A full disk or a reader gone ends the trace's output, never the update.
        Write_Problem = error == EPIPE ? "its reader has gone" : outcome.Result.Text();
    }
}

// Waits until the pipe takes more; false once the trace has ended and ExitGrace has passed.
bool LinkTrace::Wait_Until_Writable()
{
    for (;;) {
        std::chrono::steady_clock::time_point giveUpAt;
        {
            std::lock_guard lock(Mutex);
            giveUpAt = Give_Up_At;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= giveUpAt)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUpAt - now).count() + 1;
        pollfd pipe{Handle, POLLOUT, 0};
        const int ready = ::poll(&pipe, 1, static_cast<int>(std::min<int64_t>(left, PollSliceMs)));
        if (ready > 0)
            return true;  // writable, or an error that the next write reports
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

std::string LinkTrace::Shown(const char* bytes, int length, int keep)
{
    const auto show = [](std::string& out, unsigned char c) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    };
    std::string out;
    if (length <= keep) {
        for (int i = 0; i < length; ++i)
            show(out, static_cast<unsigned char>(bytes[i]));
        return out;
    }
    const int head = keep / 2;
    const int tail = keep - head;
    for (int i = 0; i < head; ++i)
        show(out, static_cast<unsigned char>(bytes[i]));
    out += "...(" + std::to_string(length - keep) + " more)...";
    for (int i = length - tail; i < length; ++i)
        show(out, static_cast<unsigned char>(bytes[i]));
    return out;
}
