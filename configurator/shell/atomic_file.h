#pragma once

#include <QByteArray>
#include <QString>

// Replaces `path` with `data` so that the old file stays whole until the new one is complete:
// the data go to a temporary file in the same folder, which is then renamed over the old one.
// Whatever stands at `path` is replaced, never written through: a symbolic link there becomes a
// regular file and its target is left untouched. On failure returns false, leaves the old file as
// it was and puts the system's reason in `error`.
bool Write_File_Atomically(const QString& path, const QByteArray& data, QString* error);

// Removes the temporary files that replacements of `path` left behind when the program was
// killed during a save. Only regular files named as this writer names them are removed, and none
// that a running replacement still holds.
void Remove_Stale_Temporary_Files(const QString& path);
