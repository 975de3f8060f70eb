#pragma once

// Writing a configuration's file atomically, a failure said in an error box.

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `data` atomically. When that fails the old file stays as it
// was, an error box names the file and the system's reason, and the result is false.
bool Write_File_Or_Report(const QString& path, const QByteArray& data);

// Tells the user in an error box that the file at `path` was not written, and why.
void Report_Unwritten(const QString& path, const QString& reason);
