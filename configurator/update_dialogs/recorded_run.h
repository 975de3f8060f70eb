#pragma once

// Starting an updater and recording its run in the active configuration's history.

#include "history/update_history.h"

#include <QString>

// What the update dialogs know of a run before it starts.
struct Planned_Run {
    QString Kind;           // "update" or "read-back"
    QString Link;           // "serial" or "ethernet"
    QString Port;           // port path or IP address
    QString Operations;     // the four operation tokens
    int Hardware_Type = 0;
    QString Firmware_Path;  // the firmware file an Ethernet update sends; empty otherwise
    QString Image_Path;     // the configuration image written or read back
    QString Adapter_Serial{};  // of the USB adapter at the port as the run starts; empty without one
};

// Starts `updater` as Start_Program does and adds a record of the run to the history of the active
// configuration. serupdate writes its own result record (SERUPDATE_RESULT) into a temporary file;
// netupdate tells no result, so its runs are recorded with what the configurator knows and the
// verdict "UNKNOWN". The adapter's serial number is the plan's when it names one. A record that
// cannot be written is said in a message box; the run is not affected by it. Nothing is recorded
// without an active configuration. Returns the record of the run.
History_Record Start_Recorded_Run(const QString& updater, const QString& parameter, const Planned_Run& plan);

// The record of a run from what the configurator knows of it, and serupdate's result record when
// there is one (`result` empty otherwise). `started` is the ISO 8601 time it began; `exitStatus` and
// `ended` as the launcher saw them.
History_Record Run_Record(const Planned_Run& plan, const QByteArray& result, const QString& started, bool startedOk,
                          bool ended, int exitStatus, double seconds);

// Adds `record` to the history of the active configuration; a record that cannot be written is
// said in a message box. Nothing is recorded without an active configuration.
void Add_To_History(const History_Record& record);
// The same into the history file at `historyPath`.
void Add_To_History(const QString& historyPath, const History_Record& record);

// The SHA-256 of the regular file at `path` in lower-case hex; empty when it cannot be read.
QString Sha256_Of(const QString& path);

// The time a run begins, as its record gives it: ISO 8601 with the offset from UTC.
QString Run_Start_Time();
