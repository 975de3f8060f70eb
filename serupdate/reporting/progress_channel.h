#pragma once

// Writing the progress lines of a run.

#include "sequences/status_lines.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The machine-readable progress lines of a run, for a program that follows several updaters at
// once. Each line is one JSON object with its "event" first:
//   start     port, operations, pid                          once, first
//   status    init, firmware, project: the texts as shown    whenever a line changes
//   device    device_id, as the result record writes it      once the identifier is read
//   progress  phase (firmware|project), action (write|read), done and total in bytes of that
//             transfer: at its start (done 0), while bytes move at most every Least_Gap_Ms, and
//             at its end
//   end       verdict and the three status words as the result record has them   once, last
// The transfer that runs is read from the status lines ("Write in Progress...", "Read in
// Progress..."); the caller feeds its figures. Nothing is written after "end".
class Progress_Channel {
public:
    using Line_Writer = std::function<void(const QByteArray& line)>;
    using Milliseconds = std::function<qint64()>;  // a steady clock

    static constexpr qint64 Least_Gap_Ms = 100;  // at most ten lines a second while bytes move

    Progress_Channel(Line_Writer write, Milliseconds now);

    void Start(const QString& port, const QString& operations, qint64 pid);
    void Status(const StatusCodes& codes);
    void Device(int deviceId);
    // The running transfer's figures; ignored while none runs.
    void Transfer(qint64 done, qint64 total);
    void End(const QString& verdict, const StatusCodes& codes);
    bool Ended() const { return Is_Ended; }

private:
    struct Running {
        QString Phase;  // empty: no transfer runs
        QString Action;
        bool operator==(const Running&) const = default;
    };
    static Running Transfer_Of(const StatusCodes& codes);
    void Write_Progress();
    // The earlier transfer's last figures, when they were not written yet.
    void Close_Transfer();

    const Line_Writer Write;
    const Milliseconds Now;
    bool Is_Ended = false;
    bool Device_Told = false;
    bool Status_Told = false;
    StatusCodes Shown;
    Running Current;
    bool Transfer_Told = false;  // its first line (done 0) is out
    qint64 Done = 0;
    qint64 Total = 0;
    qint64 Written_Done = -1;  // done as last written for this transfer
    qint64 Written_At = 0;
};
