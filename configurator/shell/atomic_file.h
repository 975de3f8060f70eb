#pragma once

#include <QByteArray>
#include <QString>

// Replaces `path` with `data` so that the old file stays whole until the new one is complete:
// the data go to a temporary file in the same folder, which is then renamed over the old one.
// On failure returns false, leaves the old file as it was and puts the system's reason in `error`.
bool Write_File_Atomically(const QString& path, const QByteArray& data, QString* error);
