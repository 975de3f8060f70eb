/*
 * Drives Write_All first with a scripted writer, which fixes the short writes and errors in
 * advance, then with real pipes. The tests look at how many bytes are reported as written and at
 * the error that ended the work. The optional last argument is a wait called after EAGAIN: when it
 * succeeds the write is tried again, and when it fails its error becomes the outcome.
 */
#include "system_helpers/write_all.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A writer that answers from a script: a positive number takes that many bytes (at most what it
// is given), 0 takes nothing, a negative number fails with that error number.
struct Scripted_Writer {
    std::vector<int> Answers;
    std::string Taken{};
    size_t Next{};

    ssize_t operator()(const char* data, size_t size)
    {
        // Past the end of the script the writer takes everything offered, so an empty script is
        // one full write, and {3, 1, 4} leaves the last 2 of 10 bytes to a fourth call.
        const int answer = Next < Answers.size() ? Answers[Next++] : static_cast<int>(size);
        if (answer < 0) {
            errno = -answer;
            return -1;
        }
        const size_t taken = std::min(size, static_cast<size_t>(answer));
        Taken.append(data, taken);
        return static_cast<ssize_t>(taken);
    }
};

TEST(WriteAll, GoesOnAfterShortWritesAndInterruptionsAndStopsAtTheFirstFailure)
{
    const std::string data = "0123456789";
    struct Case {
        const char* name;
        std::vector<int> answers;
        size_t written;
        int error;  // 0: all went out
    } const cases[] = {
        {"all at once", {}, 10, 0},
        {"short pieces", {3, 1, 4}, 10, 0},
        {"interrupted", {-EINTR, 2, -EINTR, -EINTR}, 10, 0},
        {"disk full half-way", {4, -ENOSPC}, 4, ENOSPC},
        {"nothing taken", {5, 0}, 5, EIO},
        {"would block and nothing to wait with", {6, -EAGAIN}, 6, EAGAIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scripted_Writer writer{.Answers = c.answers};
        // std::ref keeps Write_All working on this very writer, so Taken can be read afterwards; a
        // copy would collect the bytes instead.
        const Write_Outcome outcome = Write_All(data.data(), data.size(), std::ref(writer));
        EXPECT_EQ(outcome.Written, c.written);
        EXPECT_EQ(writer.Taken, data.substr(0, c.written)) << "each byte once, in order";
        EXPECT_EQ(outcome.Result.Ok(), c.error == 0);
        EXPECT_EQ(outcome.Result.Error_Number(), c.error);
    }
}

TEST(WriteAll, WaitsAfterWouldBlockUntilTheWaitGivesUp)
{
    const std::string data = "0123456789";
    // Takes 2 bytes and blocks, takes 3 and blocks twice, then the script is used up and the other
    // 5 go at once: three EAGAIN, three waits.
    Scripted_Writer writer{.Answers = {2, -EAGAIN, 3, -EAGAIN, -EAGAIN}};
    int waits = 0;
    const Write_Outcome done = Write_All(data.data(), data.size(), std::ref(writer), [&] {
        ++waits;
        return System_Result();
    });
    EXPECT_TRUE(done.Result.Ok());
    EXPECT_EQ(writer.Taken, data);
    EXPECT_EQ(waits, 3);

    Scripted_Writer stuck{.Answers = {4, -EAGAIN}};
    const Write_Outcome given_up
        = Write_All(data.data(), data.size(), std::ref(stuck), [] { return System_Result::Error(ETIMEDOUT); });
    EXPECT_EQ(given_up.Written, 4u);
    EXPECT_EQ(given_up.Result.Error_Number(), ETIMEDOUT);
}

// A pipe that nobody reads fills up: the writer waits for it until the deadline, and no longer.
TEST(WriteAll, AFullPipeIsWaitedForUntilTheDeadline)
{
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_NONBLOCK | O_CLOEXEC), 0);
    // 1 MiB is more than a pipe holds by default on Linux (64 KiB), so with no reader the write
    // must stall part-way.
    const std::string flood(1 << 20, 'x');
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(150);
    const Write_Outcome outcome
        = Write_All(pipe[1], flood.data(), flood.size(), [&] { return Wait_Writable(pipe[1], deadline); });
    const auto took = Clock::now() - start;
    EXPECT_EQ(outcome.Result.Error_Number(), ETIMEDOUT);
    EXPECT_GT(outcome.Written, 0u);
    EXPECT_LT(outcome.Written, flood.size());
    EXPECT_GE(took, std::chrono::milliseconds(150));
    EXPECT_LT(took, std::chrono::seconds(5));

    // Once the reader takes some, the rest fits.
    std::string drained(outcome.Written, '\0');
    // Reading back exactly the reported count empties the pipe, and fails here if Written claimed
    // more than went in.
    ASSERT_EQ(::read(pipe[0], drained.data(), drained.size()), static_cast<ssize_t>(drained.size()));
    EXPECT_TRUE(Wait_Writable(pipe[1], Clock::now() + std::chrono::seconds(5)).Ok());
    const std::string rest = "rest";
    EXPECT_TRUE(Write_All(pipe[1], rest.data(), rest.size()).Result.Ok());
    ::close(pipe[0]);
    ::close(pipe[1]);
}

TEST(WriteAll, AWriteToAClosedDescriptorSaysWhy)
{
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    ::close(pipe[0]);
    ::close(pipe[1]);
    // Both ends are closed, so the descriptor itself is invalid; with only the read end closed the
    // write would raise SIGPIPE.
    const Write_Outcome outcome = Write_All(pipe[1], "x", 1);
    EXPECT_EQ(outcome.Written, 0u);
    EXPECT_EQ(outcome.Result.Error_Number(), EBADF);
}

}  // namespace
