/*
 * Formats and classifies port failures: "Read error" with code 5 becomes "Read error (Error: 5) ".
 */
#include "serial/comm_error.h"

#include <cerrno>

ECommError::ECommError(const std::string& text, int code)
    : std::runtime_error(text + " (Error: " + std::to_string(code) + ") "), ErrorCode(code)
{
}

bool ECommError::DeviceGone() const
{
    return ErrorCode == EIO || ErrorCode == ENXIO || ErrorCode == ENODEV;
}
