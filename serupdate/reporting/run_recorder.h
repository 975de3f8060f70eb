#pragma once

#include "outputs/result_record.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

class Updater_Window;

// The verdict of a run whose sequence has ended (closed early: interrupted), and of one whose
// program ends before its sequence did.
QString Ended_Sequence_Verdict(const Updater_Window& window);
QString Program_End_Verdict(const Updater_Window& window);

// Writes the result record of this run into the file that SERUPDATE_RESULT names, once: when the
// sequence ends, else when the program ends (a run closed early records what it knows). Without
// the setting it does nothing. A record that cannot be written is said on the standard error
// output, and Lost() tells it (the program then ends with its own exit status for it).
class Run_Recorder {
public:
    Run_Recorder(const QString& path, const Updater_Window& window);

    void Sequence_Ended();
    void Program_Ends();
    // Whether a record was asked for and could not be written.
    bool Lost() const { return Record_Lost; }

private:
    void Record(const QString& verdict);

    const QString Path;
    const Updater_Window& Window;
    const QDateTime Started = QDateTime::currentDateTime();
    QElapsedTimer Clock;
    bool Recorded = false;
    bool Record_Lost = false;
};
