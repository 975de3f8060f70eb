#pragma once

// Following one port's serupdate in serupdate-batch.

#include <QString>
#include <QStringList>

#include <string_view>

// What one port's serupdate has told through its progress lines, and the lines serupdate-batch
// prints of it, each led by the port. Every text from outside that it prints (the port, the words
// of the lines) is escaped. Lines that are no progress line (the status lines serupdate prints
// itself) are passed over.
class Port_Follower {
public:
    explicit Port_Follower(QString port);

    // Takes one line of the updater's output (without its line end); returns the lines to print.
    QStringList Take(std::string_view line);
    // The updater has ended; returns the lines to print. One that ended without its end line
    // (it crashed, or never started) has failed.
    QStringList Updater_Ended(const QString& why);

    bool Ended() const { return !Verdict.isEmpty(); }
    bool Ok() const;
    // The port's line at the end: verdict, the three status lines, the device and the record.
    QString Summary(const QString& recordPath) const;

private:
    QString Line(const QString& text) const;
    QString Status() const;

    const QString Port;
    QString Verdict;
    QString Init, Firmware, Project;  // the status words told; empty before the first
    bool Status_Told = false;
    QString Device_Id;
    QString Transfer;  // "firmware write"
    int Tenths_Shown = -1;
};
