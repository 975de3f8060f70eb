#pragma once

#include "system_helpers/system_result.h"

#include <cstddef>
#include <string>

// The SHA-256 of `size` bytes at `data`, in lower-case hex.
std::string Sha256_Hex(const void* data, size_t size);

// The SHA-256 of the regular file at `path` (links followed), in lower-case hex; a failure when it
// cannot be read, and for anything but a regular file (EISDIR for a folder, EINVAL otherwise:
// a pipe or a device is never read, so that nothing waits on one).
System_Value<std::string> Sha256_Of_File(const std::string& path);
