#pragma once

// Whole lines written for a reader that follows the run as it goes, never waiting for it.

#include "outputs/end_deadline.h"

#include <QByteArray>
#include <QString>

#include <memory>

class Unblocked_Descriptor;

// Whole lines for a reader that follows the run as it goes (a program that reads a pipe, a file, a
// terminal), written where a path leads as the result record is: a regular file is appended to,
// this program's own descriptors are written into without waiting (Unblocked_Descriptor), a pipe
// is opened without waiting (one that nobody reads is refused at once).
//
// A line is never half written by choice, and the update never waits for the reader: what the
// reader does not take yet is kept, up to Backlog_Bytes, and given again with the next line; a
// line that finds the backlog full is dropped whole. Finish waits for the reader until a deadline.
class Line_Outlet {
public:
    static constexpr qsizetype Backlog_Bytes = 64 * 1024;

    // Null with the reason in `error` when the destination cannot be opened. `path` is Path_Text of
    // its bytes.
    static std::unique_ptr<Line_Outlet> Open(const QString& path, QString* error);
    ~Line_Outlet();
    Line_Outlet(const Line_Outlet&) = delete;
    Line_Outlet& operator=(const Line_Outlet&) = delete;

    // Queues one line (its line end included) and writes as much as the reader takes now.
    void Write(const QByteArray& line);
    // Waits until everything queued is written, the reader has gone, or `giveUpAt` has passed.
    void Finish(End_Deadline::Clock::time_point giveUpAt);
    // What kept lines from their reader (a full disk, a reader gone, lines dropped or left
    // unwritten); empty while every line has gone out or waits for its turn.
    QString Problem() const;

private:
    Line_Outlet(int handle, std::unique_ptr<Unblocked_Descriptor> own);
    // Writes what the reader takes without waiting; false once writing has failed for good.
    bool Write_Ready(int waitMs);

    const int Handle;
    const std::unique_ptr<Unblocked_Descriptor> Own;  // for a descriptor of this program's
    QByteArray Backlog;
    bool Broken = false;
    QString Failure;       // why writing failed for good
    qint64 Dropped = 0;    // lines that found the backlog full
};
