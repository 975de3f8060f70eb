#pragma once

// The result record of a run: what it keeps, and its JSON text.

#include "exchange/run_words.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// What one run of the updater did, as its result record keeps it for the service history.
struct Run_Result {
    QDateTime Started;        // local time, with its offset from UTC in the record
    QString Port;             // the port path as given (Path_Text of its bytes)
    QString Adapter_Serial;   // the USB adapter's serial number; empty for other ports
    QString Operations;       // the four operation tokens as run, such as "FW FR NO NO"
    int Hardware_Type = 0;
    int Device_Id = -1;       // the identifier the device gave; -1 when none was read
    QString Firmware_File;    // the firmware file's name; empty when no firmware was written
    QString Firmware_Sha256;  // of that file; empty when it could not be read
    QString Image_Sha256;     // of the configuration image written or read back; empty without one
    QStringList Status_Lines; // the three lines as shown, such as "INIT : OK"
    QString Verdict;          // Verdict_Ok, Verdict_Failed or Verdict_Interrupted
    qint64 Duration_Ms = 0;
    QString Reason;           // why a run is not OK, in fixed English words; left out when empty
};

inline const QString Verdict_Ok = QString::fromLatin1(Verdict_Word::Ok);
inline const QString Verdict_Failed = QString::fromLatin1(Verdict_Word::Failed);
inline const QString Verdict_Interrupted = QString::fromLatin1(Verdict_Word::Interrupted);

inline const QString Reason_Not_Finished = QString::fromLatin1(Cause_Word::Not_Finished);
inline const QString Reason_Port_Busy = QString::fromLatin1(Cause_Word::Port_Busy);

// The record: one JSON object on one line, ended by a line end.
QByteArray Result_Record(const Run_Result& result);

// The record that stands for a run from just before it starts until it records its own end: not
// OK, so that a run that dies never leaves an earlier run's verdict behind.
Run_Result Begun_Run(const QString& port, const QString& operations, int hardwareType);

// The serial number of the USB device behind a serial port, found from the port's device number
// (so that any name or link of the port will do) in `sysDevChar` and walked up to the USB device;
// empty for a port without one (built-in, pseudo-terminal) and for a path that is no device.
QString Adapter_Serial_Of(const QString& portPath, const QString& sysDevChar = QStringLiteral("/sys/dev/char"));

