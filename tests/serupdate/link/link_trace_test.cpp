// The trace file: lines from several threads arrive whole, the file keeps within its bound, and
// frames are shown readably and shortened.

#include "link/link_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives each test a folder of its own, deleted with everything in it at the end. Only the folder
// is made, so a test can put a regular file or a named pipe at Path. Declare it before the
// LinkTrace, so that the trace ends before its folder goes.
struct TraceFile {
    TraceFile()
    {
        // A writable array is needed: mkdtemp replaces the six X in place and returns the same
        // pointer.
        char folder[] = "/tmp/link-trace-XXXXXX";
        Folder = ::mkdtemp(folder);
        Path = Folder + "/trace.txt";
    }
    ~TraceFile() { std::filesystem::remove_all(Folder); }

    // Call it once the trace has ended, since lines may still be queued before that. A file that
    // cannot be opened gives no lines.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(Path);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::string Folder;
    std::string Path;
};

TEST(LinkTrace, LinesFromSeveralThreadsArriveWholeAndStamped)
{
    TraceFile file;
    constexpr int Threads = 4;
    constexpr int PerThread = 2000;
    {
        LinkTrace trace(file.Path);
        ASSERT_TRUE(trace.Opened());
        std::vector<std::thread> writers;
        for (int t = 0; t < Threads; ++t)
            writers.emplace_back([&trace, t] {
                for (int i = 0; i < PerThread; ++i)
                    trace.Linef("thread %d line %d", t, i);
            });
        for (std::thread& writer : writers)
            writer.join();
    }  // the rest of the queue is written when the trace ends
    // The 4 * 2000 = 8000 texts all differ, so a lost line, or one written twice in place of
    // another, leaves the set short of 8000.
    std::set<std::string> seen;
    for (const std::string& line : file.Lines()) {
        // The stamp takes indexes 0 to 7, a blank index 8, and the text starts at 9. Stopping here
        // on a shorter line keeps line[8] and substr(9) within range.
        ASSERT_GT(line.size(), 9u);
        EXPECT_EQ(line[8], ' ');
        EXPECT_NE(line.find_first_of("0123456789"), std::string::npos);
        seen.insert(line.substr(9));
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(Threads * PerThread));
    EXPECT_EQ(seen.count("thread 3 line 1999"), 1u);
}

TEST(LinkTrace, StopsAtItsBoundWithALastLine)
{
    TraceFile file;
    {
        LinkTrace trace(file.Path, 4000);
        // With stamp and newline a line takes at least 47 bytes, so all 1000 would need over
        // 47000, far above the bound of 4000.
        for (int i = 0; i < 1000; ++i)
            trace.Linef("line %d of a trace that runs on and on", i);
    }
    const std::vector<std::string> lines = file.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(9), "trace ends: the file has reached its limit of 4000 bytes");
    EXPECT_LE(std::filesystem::file_size(file.Path), 4000u);
    // The lower limit catches a trace that gives up early: the closing line needs only 66 bytes,
    // so little room may stay unused.
    EXPECT_GT(std::filesystem::file_size(file.Path), 3700u);

    // A second run appends to the same file and keeps within the bound as well.
    {
        LinkTrace trace(file.Path, 4000);
        trace.Line("one more run");
    }
    EXPECT_LE(std::filesystem::file_size(file.Path), 4000u);
}

TEST(LinkTrace, OffUnlessTheSettingNamesAFile)
{
    TraceFile file;
    ::unsetenv("SERUPDATE_TRACE");
    ::setenv("SERUPDATE_TRACE_LIMIT", "1100", 1);
    // A limit alone does not turn the trace on.
    EXPECT_EQ(LinkTrace::From_Environment(), nullptr);
    ::setenv("SERUPDATE_TRACE", (file.Folder + "/no-such-folder/trace.txt").c_str(), 1);
    EXPECT_EQ(LinkTrace::From_Environment(), nullptr) << "a file that cannot be made: no trace";
    ::setenv("SERUPDATE_TRACE", file.Path.c_str(), 1);
    {
        const std::unique_ptr<LinkTrace> trace = LinkTrace::From_Environment();
        ASSERT_NE(trace, nullptr);
        // Each line takes 42 bytes with stamp and newline, 4200 in all, so only a limit that was
        // really read keeps the file within 1100.
        for (int i = 0; i < 100; ++i)
            trace->Line("a line of some thirty characters");
    }
    EXPECT_LE(std::filesystem::file_size(file.Path), 1100u) << "the limit comes from SERUPDATE_TRACE_LIMIT";
    ::unsetenv("SERUPDATE_TRACE");
    ::unsetenv("SERUPDATE_TRACE_LIMIT");
}

// A limit that is no number of bytes the trace can keep to is refused with a line on the standard
// error output, and the trace keeps its default bound (never a bound that cannot even hold its
// first line and the line that ends it).
TEST(LinkTrace, LimitFromTheEnvironmentThatCannotBeKeptIsSaidAndLeftAside)
{
    TraceFile file;
    ::setenv("SERUPDATE_TRACE", file.Path.c_str(), 1);
    // 1023 and 1024 mark the edge: 1024 is the smallest limit taken here. 99999999999999999999
    // does not fit in 64 bits, and 8589934592 is 2^33, whose low 32 bits are all zero.
    const struct {
        const char* value;
        bool refused;
    } cases[] = {{"0", true},    {"-1", true},   {"50", true},          {"1023", true},
                 {"12abc", true}, {"abc", true},  {"99999999999999999999", true}, {"8589934592", true},
                 {"1024", false}, {"4096", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ::setenv("SERUPDATE_TRACE_LIMIT", c.value, 1);
        // Capturing starts before the trace is made and stops after it has ended, so a message
        // from either moment is caught.
        testing::internal::CaptureStderr();
        {
            const std::unique_ptr<LinkTrace> trace = LinkTrace::From_Environment();
            ASSERT_NE(trace, nullptr) << "a bad limit never turns the trace off";
            for (int i = 0; i < 200; ++i)
                trace->Line("a line of some thirty characters");
        }
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.refused) {
            EXPECT_NE(said.find("SERUPDATE_TRACE_LIMIT=\"" + std::string(c.value) + "\" ignored"), std::string::npos)
                << said;
            // 200 lines of 42 bytes make 8400, so a file above 5000 shows that none of the small
            // refused values, such as 1023, was used as the bound.
            EXPECT_GT(std::filesystem::file_size(file.Path), 5000u) << "the default bound holds";
        } else {
            EXPECT_EQ(said, "");
        }
        // The trace appends, so a file left here would count towards the next case's size.
        std::filesystem::remove(file.Path);
    }
    ::unsetenv("SERUPDATE_TRACE");
    ::unsetenv("SERUPDATE_TRACE_LIMIT");
}

// A trace into a pipe: nobody reading it is said at once, a reader that stops reading holds the
// trace's end for ExitGrace at most, and a reader that goes away ends only the trace.
TEST(LinkTrace, PipeWithoutReaderIsRefusedAtOnce)
{
    TraceFile file;
    ASSERT_EQ(::mkfifo(file.Path.c_str(), 0600), 0);
    // A plain blocking open of a pipe for writing waits for a reader, and the test would hang
    // here.
    LinkTrace trace(file.Path);
    EXPECT_FALSE(trace.Opened());
    EXPECT_EQ(trace.Problem(), file.Path + ": a pipe that nobody reads");
}

TEST(LinkTrace, PipeWhoseReaderStallsOrLeavesHoldsNothing)
{
    for (const bool readerLeaves : {false, true}) {
        SCOPED_TRACE(readerLeaves ? "reader leaves" : "reader stalls");
        TraceFile file;
        ASSERT_EQ(::mkfifo(file.Path.c_str(), 0600), 0);
        // With O_NONBLOCK a pipe opens for reading though nobody writes yet, so the reader is in
        // place before the trace looks for one.
        const int reader = ::open(file.Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        ::fcntl(reader, F_SETPIPE_SZ, 4096);
        auto ended = std::chrono::steady_clock::now();
        {
            LinkTrace trace(file.Path);
            ASSERT_TRUE(trace.Opened());
            // At 45 bytes or more a line, this makes at least 90000 bytes, far beyond the 4096
            // asked for the pipe.
            for (int i = 0; i < 2000; ++i)
                trace.Linef("line %d of a trace that nobody reads", i);
            // The reader goes while lines may still be waiting. Writing to a pipe without readers
            // raises SIGPIPE, which by default would kill the whole test program.
            if (readerLeaves)
                ::close(reader);
            // Taken as the last step inside the scope, so that the time measured is that of the
            // trace's destructor and not of the 2000 calls.
            ended = std::chrono::steady_clock::now();
        }
        const auto took = std::chrono::steady_clock::now() - ended;
        EXPECT_LT(took, LinkTrace::ExitGrace + std::chrono::seconds(5)) << "the end waits ExitGrace at most";
        if (!readerLeaves) {
            char start[8];
            EXPECT_EQ(::read(reader, start, sizeof start), 8) << "the reader got the beginning";
            ::close(reader);
        }
    }
}

struct ShownCase {
    std::string bytes;
    // How many bytes stay when the text is shortened: with 8 of 16, the first 4 and the last 4 are
    // shown, and the 8 between them are counted.
    int keep;
    std::string shown;
};

TEST(LinkTrace, ShowsFramesReadablyAndShortened)
{
    // The second case gives its length, 5, because a plain literal would end at the zero byte. A
    // backslash in the data shows as \x5C, so it cannot be taken for the start of an escape.
    const ShownCase cases[] = {
        {"02:O.K.\r", 48, "02:O.K.\\r"},
        {std::string("A\0\x7F\\\n", 5), 48, "A\\x00\\x7F\\x5C\\n"},
        {"0123456789ABCDEF", 8, "0123...(8 more)...CDEF"},
        {"", 48, ""},
    };
    for (const ShownCase& c : cases)
        EXPECT_EQ(LinkTrace::Shown(c.bytes.data(), static_cast<int>(c.bytes.size()), c.keep), c.shown);
}

}  // namespace
