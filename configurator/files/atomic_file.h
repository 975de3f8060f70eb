#pragma once

// Replacing a file so that the old one stays whole until the new one is complete.

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

// Replaces `path` with `data` so that the old file stays whole until the new one is complete:
// the data go to a temporary file in the same folder, which is then renamed over the old one.
// Whatever stands at `path` is replaced, never written through: a symbolic link there becomes a
// regular file and its target is left untouched. On failure returns false, leaves the old file as
// it was and puts the system's reason in `error`.
bool Write_File_Atomically(const QString& path, const QByteArray& data, QString* error);

// The same for data too large to hold at once: `produce` hands the data to `write` a piece at a
// time and stops when a piece cannot be written (`write` then returns false).
using Piece_Writer = std::function<bool(const QByteArray& piece)>;
bool Write_File_Atomically(const QString& path, const std::function<void(const Piece_Writer& write)>& produce,
                           QString* error);

// Removes the temporary files that replacements of `path` left behind when the program was
// killed during a save. Only regular files named as this writer names them are removed, and none
// that a running replacement still holds.
void Remove_Stale_Temporary_Files(const QString& path);

// The system calls a replacement goes through, in this order: create the temporary file, write
// it, give it the old file's permissions, sync it, rename it over the old file, open the folder
// and sync it. Tests put their own in place to see that order or to stop the writer between two
// steps; the program keeps the system's own.
struct Atomic_File_Calls {
    std::function<int(const char* path, int flags, mode_t mode)> Open;
    std::function<ssize_t(int fd, const void* data, size_t size)> Write;
    std::function<int(int fd, mode_t mode)> Set_Mode;
    std::function<int(int fd)> Sync;
    std::function<int(const char* from, const char* to)> Rename;
};

Atomic_File_Calls System_Atomic_File_Calls();
void Set_Atomic_File_Calls(Atomic_File_Calls calls);
