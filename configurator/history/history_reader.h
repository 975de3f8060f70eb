#pragma once

// Reading a history file from its end, a row at a time, as it stood when it was opened.

#include "history/update_history.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A line of a history file, its line end left out.
struct History_Row {
    qint64 Offset = 0;
    qint64 Length = 0;
};

struct History_Entry {
    History_Row Row;
    History_Record Record;
};

// A longer line is not read: it cannot be a row that any configurator wrote.
inline constexpr qint64 Max_Row_Bytes = 64 * 1024;

// A history file as it stood when it was opened: its length then is taken under a shared lock, so
// that it ends after a whole row even while another configurator adds one, and nothing after it is
// ever read. Each physical line is one row; a line that does not parse, or holds no verdict, is
// left out on its own. A missing or unreadable file is an empty history.
class History_File {
public:
    History_File() = default;
    explicit History_File(const QString& path);
    ~History_File();
    History_File(const History_File&) = delete;
    History_File& operator=(const History_File&) = delete;

    qint64 Size() const { return size; }
    // Whether `path` (its links followed) is this very file.
    bool Is_File_At(const QString& path) const;
    qint64 Rows_Start() const { return rowsStart; }
    // The bytes of [offset, offset + length), fewer when the file has been cut short since.
    QByteArray Bytes(qint64 offset, qint64 length) const;
    // The record that `line` holds, none when it cannot be read.
    std::optional<History_Record> Record(QByteArrayView line) const;
    std::optional<History_Record> Record(History_Row row) const;

private:
    int fd = -1;
    qint64 size = 0;
    qint64 rowsStart = 0;  // just past the header row
    QList<QString History_Record::*> columns;  // the member each header column names, or none
};

// Goes through the rows of a history file from its end, newest first, a bounded piece at a time.
class History_Scan {
public:
    explicit History_Scan(const History_File& file);

    // Up to `count` more rows that hold a record, each older than those before; fewer when the
    // piece's bytes are used up or the header is reached.
    QList<History_Entry> Older(int count);
    bool At_Start() const { return cursor <= file.Rows_Start(); }

private:
    qint64 Line_Start(qint64 end);
    QByteArray Line(qint64 offset, qint64 length);

    const History_File& file;
    qint64 cursor;          // the rows before it are not yet scanned
    QByteArray chunk;       // the file's bytes from chunkStart, kept for the lines around them
    qint64 chunkStart = 0;
};
