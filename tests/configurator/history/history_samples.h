/*
 * Makes records and CSV text for the history tests and carries bytes to and from disk. Sample
 * gives a record with fixed values but for verdict and note; Long_History passes such records
 * through History_Values and Csv_Line to form a whole file, which Write can store. Notes reduces
 * records read back to their notes, so a test can compare which rows came and in what order.
 */
#pragma once

// What the history tests write and read.

#include "history/csv_line.h"
#include "history/update_history.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstring>

inline QByteArray Read(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened from passing for an empty one.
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

inline void Write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // A failed ASSERT leaves only this function, not the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text), text.size());
}

inline QStringList Notes(const QList<History_Record>& records)
{
    QStringList notes;
    for (const History_Record& record : records)
        notes.append(record.Note);
    return notes;
}

inline QString Strerror(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A history of `count` rows written at once, oldest first, their notes "row 0", "row 1", ...
inline QByteArray Long_History(int count)
{
    QByteArray text = Csv_Line(History_Fields());
    for (int i = 0; i < count; ++i)
        text += Csv_Line(History_Values(Sample(i % 2 ? "OK" : "FAILED", QStringLiteral("row %1").arg(i))));
    return text;
}
