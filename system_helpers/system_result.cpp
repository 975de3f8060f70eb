#include "system_helpers/system_result.h"

#include <cerrno>
#include <cstring>

System_Result System_Result::Last_Error()
{
    return Error(errno);
}

System_Result System_Result::Error(int number)
{
    System_Result result;
    result.Number = number == 0 ? EIO : number;
    return result;
}

std::string System_Result::Text() const
{
    if (Ok())
        return {};
    // The GNU strerror_r: safe on any thread, it may answer with a text of its own.
    char buffer[256];
    return ::strerror_r(Number, buffer, sizeof buffer);
}
