#pragma once

// Writing all of a buffer through a call that may take only a part of it.

#include <QByteArray>

#include <functional>
#include <sys/types.h>

// Writes all of `data` through `write`, a call like write(2) that may take only a part of it,
// going on after a short write and after EINTR. False with errno set when a write fails (EIO when
// it writes nothing).
bool Write_All(const QByteArray& data, const std::function<ssize_t(const char* data, size_t size)>& write);
