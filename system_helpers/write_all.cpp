/*
 * Pushes a whole buffer through a call that may take only part of it, and counts what went out
 * even when it fails. When the call would block, the loop hands over to the caller's wait, for
 * which a poll against a fixed deadline is given here.
 */
#include "system_helpers/write_all.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

Write_Outcome Write_All(const char* data, size_t size, const Write_Call& write, const Writable_Wait& wait)
{
    Write_Outcome outcome;
    while (outcome.Written < size) {
        const ssize_t n = write(data + outcome.Written, size - outcome.Written);
        if (n > 0) {
            outcome.Written += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && wait) {
            if (const System_Result waited = wait(); !waited.Ok()) {
                outcome.Result = waited;
                return outcome;
            }
            continue;
        }
        // A return of 0 sets no errno, so EIO is given in its place.
        outcome.Result = n == 0 ? System_Result::Error(EIO) : System_Result::Last_Error();
        return outcome;
    }
    return outcome;
}

Write_Outcome Write_All(int fd, const char* data, size_t size, const Writable_Wait& wait)
{
    return Write_All(data, size, [fd](const char* piece, size_t length) { return ::write(fd, piece, length); }, wait);
}

System_Result Wait_Writable(int fd, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        // Rounded up, so that 0.4 ms left polls for 1 ms rather than counting as time up.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return System_Result::Error(ETIMEDOUT);
        pollfd writable{fd, POLLOUT, 0};
        // The cap keeps the count within poll's int; a longer wait just goes round again.
        const int ready = ::poll(&writable, 1, static_cast<int>(std::min<long long>(left.count(), 1 << 30)));
        if (ready > 0)
            return {};
        if (ready < 0 && errno != EINTR)
            return System_Result::Last_Error();
    }
}
