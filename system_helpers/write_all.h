#pragma once

#include "system_helpers/system_result.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <sys/types.h>

// A call like write(2), which may take only a part of what it is given.
using Write_Call = std::function<ssize_t(const char* data, size_t size)>;
// Waits, after EAGAIN, until more can be written; a failure (ETIMEDOUT when time is up) ends the write.
using Writable_Wait = std::function<System_Result()>;

struct [[nodiscard]] Write_Outcome {
    size_t Written = 0;    // the bytes that went out
    System_Result Result;  // why not all of them went; success when they did
};

// Writes all `size` bytes through `write`, going on after a short write and after EINTR; a call
// that writes nothing ends it with EIO. EAGAIN waits through `wait`; without one it ends the write.
Write_Outcome Write_All(const char* data, size_t size, const Write_Call& write, const Writable_Wait& wait = {});
// The same with write(2) on `fd`.
Write_Outcome Write_All(int fd, const char* data, size_t size, const Writable_Wait& wait = {});

// Waits until `fd` takes more bytes, or shows an error that the next write says: success then;
// ETIMEDOUT once `deadline` has passed.
System_Result Wait_Writable(int fd, std::chrono::steady_clock::time_point deadline);
