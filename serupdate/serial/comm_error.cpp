#include "serial/comm_error.h"

#include <cerrno>

ECommError::ECommError(const std::string& text, int code)
    : std::runtime_error(text + " (Error: " + std::to_string(code) + ") ")
    , ErrorCode(code)
    , Access_Failed(text == Comm_Text::AccessDevice)
{
}

bool ECommError::DeviceGone() const
{
    return ErrorCode == EIO || ErrorCode == ENXIO || ErrorCode == ENODEV;
}

bool ECommError::PortInUse() const
{
    // flock refuses with EWOULDBLOCK, an open against the exclusive mode with EBUSY.
    return Access_Failed && (ErrorCode == EWOULDBLOCK || ErrorCode == EBUSY);
}
