#pragma once

#include "history/update_history.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// What the history tests write and read.
inline QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline History_Record Sample(const QString& verdict, const QString& note = {})
{
    History_Record record;
    record.Time = "2026-12-15T10:00:00+01:00";
    record.Kind = "update";
    record.Link = "serial";
    record.Port = "/dev/ttyUSB0";
    record.Operations = "FW FR PW PR";
    record.Verdict = verdict;
    record.Note = note;
    return record;
}
