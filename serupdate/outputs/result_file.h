#pragma once

// Writing the result record where its path leads.

#include "outputs/end_deadline.h"

#include <QByteArray>
#include <QString>

// Puts the result record where `path` (Path_Text of its bytes) leads, whatever that is:
// - a regular file, or a path not there yet: replaced as a whole (a temporary file beside it renamed
//   over it), so that a reader never sees half a record; a replaced file keeps its permissions;
// - a symbolic link (or a chain of them) to a regular file: the file it leads to is replaced so, and
//   the link stays; a link that another user owns in a sticky folder that anyone may write (/tmp)
//   is not followed, as the kernel's protected_symlinks would refuse it;
// - this program's own descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N): written into that
//   descriptor, so that a shell's ">>" keeps appending, without waiting (Unblocked_Descriptor);
// - anything else (a device, a named pipe, a terminal): written into, never replaced. A pipe is
//   opened without waiting: one that nobody reads gets no record, and a reader that does not read
//   is given until `giveUpAt`, through a path or a descriptor alike.
// On failure returns false with the reason in `error`.
bool Write_Result_File(const QString& path, const QByteArray& record, QString* error,
                       End_Deadline::Clock::time_point giveUpAt = End_Deadline::Clock::now() + Reader_Grace);
