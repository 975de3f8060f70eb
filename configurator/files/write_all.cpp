/*
 * Repeats the call on the unwritten rest until nothing is left.
 */
#include "files/write_all.h"

#include <cerrno>

bool Write_All(const QByteArray& data, const std::function<ssize_t(const char* data, size_t size)>& write)
{
    // Empty data succeeds without a call.
    for (qsizetype written = 0; written < data.size();) {
        const ssize_t count = write(data.constData() + written, size_t(data.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            // A zero count sets no errno, and retrying could loop forever.
            if (count == 0)
                errno = EIO;
            return false;
        }
        written += count;
    }
    return true;
}
