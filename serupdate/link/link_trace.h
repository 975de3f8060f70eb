#pragma once

// The link's trace file, written off the transfer's thread; see docs/link-trace.md.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// The link trace that field support asks for: one line per event (requests as sent, replies and
// their verdicts, time-outs, bytes thrown away, retries, identity, phases and final status), each
// led by the milliseconds since the trace began. Lines are appended to a file from any thread.
//
// Appending only queues the line; a writer thread of its own puts the queue on disk, so that the
// transfer never waits for the disk. The file is bounded: the line that would take it past the
// limit is replaced by a last line saying so, and nothing more is written.
//
// Off by default: From_Environment gives no trace unless SERUPDATE_TRACE names a file, and code
// that traces holds a pointer that is null when the trace is off.
//
// The file may be a pipe: one that nobody reads is refused at once, and a reader that stops
// reading holds neither the update nor the program's end (whatever is left when the trace ends
// gets ExitGrace, then is dropped).
class LinkTrace {
public:
    static constexpr int64_t DefaultLimit = 20 * 1024 * 1024;
    // A bound below this could not hold the first line and the line that ends the trace.
    static constexpr int64_t MinimumLimit = 1024;
    static constexpr int64_t MaximumLimit = int64_t(1) << 32;
    static constexpr std::chrono::milliseconds ExitGrace{2000};

    // How a name from outside (the file's path, a setting's value) is shown in the trace's messages
    // on the standard error output; by default as Shown shows bytes.
    using Name_Shown = std::function<std::string(const std::string& name)>;

    // SERUPDATE_TRACE=<file> turns the trace on; SERUPDATE_TRACE_LIMIT=<bytes> lowers or raises the
    // file's bound (read only together with SERUPDATE_TRACE). Null when off. A file that cannot be
    // opened, and a limit that is not a number of bytes from MinimumLimit to MaximumLimit, are said
    // on the standard error output; the program then runs without a trace, or with the default bound.
    static std::unique_ptr<LinkTrace> From_Environment(const Name_Shown& shown = {});

    // Opens (creates or appends to) the file; Opened() says whether that worked.
    LinkTrace(const std::string& path, int64_t limit = DefaultLimit, const Name_Shown& shown = {});
    ~LinkTrace();  // writes whatever is queued, closes the file, says on standard error what was lost
    LinkTrace(const LinkTrace&) = delete;
    LinkTrace& operator=(const LinkTrace&) = delete;

    // What is still queued when the trace ends waits for a reader that does not read until `at`,
    // in place of ExitGrace from the end: the program's outputs share one deadline at its end.
    void Set_End_Deadline(std::chrono::steady_clock::time_point at);

    bool Opened() const { return Handle >= 0; }
    const std::string& Problem() const { return OpenProblem; }

    // Appends one line (without its line end); safe from any thread.
    void Line(const std::string& text);
    // printf-style form of Line.
    void Linef(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // A frame or a reply for a line of the trace: printable ASCII as it is, others as \r, \n or
    // \xNN; at most keep characters, cut in the middle with "..." and the number left out.
    static std::string Shown(const char* bytes, int length, int keep = 48);

private:
    void Write_Queued();
    void Flush(const std::string& text);
    bool Wait_Until_Writable();

    const std::chrono::steady_clock::time_point Began = std::chrono::steady_clock::now();
    const int64_t Limit;
    const std::string Shown_Path;  // the file's path as the messages show it
    int Handle = -1;
    std::string OpenProblem;
    std::string Write_Problem;  // why lines did not reach the file; the writer's own until it ends

    std::mutex Mutex;  // guards the four below
    std::condition_variable Wake;
    std::string Queue;
    int64_t Size = 0;  // the file's size once everything queued is written
    bool Full = false;
    bool Stopping = false;
    std::chrono::steady_clock::time_point Give_Up_At = std::chrono::steady_clock::time_point::max();
    std::optional<std::chrono::steady_clock::time_point> End_Deadline;
    std::thread Writer;
};
