#pragma once

// The record of every update and read-back of a configuration, and its file "history.csv".

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The record of every update and read-back of a configuration: "history.csv" in its folder, one
// row a run, oldest first, under a header row naming the fields. Comma-separated with the usual
// double-quote rules, UTF-8, so that a spreadsheet or a script reads it as it is. Each row is one
// line: control characters are stored as visible escapes (Visible_Text), never raw.
inline const QString History_File_Name = QStringLiteral("history.csv");

struct History_Record {
    QString Time;             // ISO 8601 with the offset from UTC
    QString Kind;             // "update" or "read-back"
    QString Link;             // "serial" or "ethernet"
    QString Port;             // the port path, or the device's IP address
    QString Adapter_Serial;
    QString Operations;       // the four operation tokens
    QString Hardware_Type;
    QString Device_Id;        // as the device gave it; -1 when none was read; empty when unknown
    QString Firmware_File;
    QString Firmware_Sha256;
    QString Image_Sha256;
    QString Init;             // the three status lines' words, such as "OK"; empty when unknown
    QString Firmware;
    QString Project;
    QString Verdict;          // "OK", "FAILED", "INTERRUPTED" or "UNKNOWN"
    QString Duration_S;
    QString Note;             // what the configurator adds, such as why the verdict is unknown

    bool operator==(const History_Record&) const = default;
};

inline const QString Verdict_Unknown = QStringLiteral("UNKNOWN");

// The three status lines of a record as serupdate shows them, such as "INIT : OK".
QStringList Status_Lines(const History_Record& record);

// The field names of the header row, in column order, and the members they name.
QStringList History_Fields();
QList<QString History_Record::*> History_Members();
// The values of `record` in that order.
QStringList History_Values(const History_Record& record);

// A record made from serupdate's result record (one JSON object); false when it is none.
bool Record_From_Result(const QByteArray& json, History_Record* record);

// The records of a history file, oldest first; rows that cannot be read are left out, a missing
// file has none.
QList<History_Record> Read_History(const QString& path);

// Adds `record` as one row at the end of the history file at `path` (a new file gets the header
// row first), never rewriting the rows before it: the row is written under an exclusive lock of
// the file that every configurator takes, so rows that others add at the same time are all kept,
// and synced before the lock is let go. A link is written through, its target keeping its
// permissions; no file is made through a link that leads nowhere, and a file the user may not
// write is not replaced. False, with the system's reason in
// `error`, when that fails; the file is then cut back to its old length, never left torn.
bool Append_History(const QString& path, const History_Record& record, QString* error);

// The two calls that end an append, in this order: sync the file with its row, then close it, which
// lets the lock go. Tests put their own in place to see that the row is on the disk before another
// configurator may add one; the program keeps the system's own.
struct History_Append_Calls {
    std::function<int(int fd)> Sync;
    std::function<int(int fd)> Close;
};
History_Append_Calls System_History_Append_Calls();
void Set_History_Append_Calls(History_Append_Calls calls);
