#include "serial/port_error.h"

#include <cerrno>

Port_Error::Port_Error(const std::string& text, int code)
    : std::runtime_error(text + " (Error: " + std::to_string(code) + ") ")
    , ErrorCode(code)
    , Access_Failed(text == Comm_Text::AccessDevice)
{
}

bool Port_Error::DeviceGone() const
{
    return ErrorCode == EIO || ErrorCode == ENXIO || ErrorCode == ENODEV;
}

bool Port_Error::PortInUse() const
{
    // flock refuses with EWOULDBLOCK, an open against the exclusive mode with EBUSY.
    return Access_Failed && (ErrorCode == EWOULDBLOCK || ErrorCode == EBUSY);
}
