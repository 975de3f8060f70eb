#pragma once

// Writing the progress lines of a run.

#include "exchange/progress_line.h"
#include "sequences/status_lines.h"

#include <QByteArray>
#include <QString>

#include <functional>

// When a run writes its progress lines (exchange/progress_line.h says what each carries): status
// whenever a line changes, the device once, a transfer's progress at its start (done 0), while
// bytes move at most every Least_Gap_Ms, and at its end; nothing after "end". The transfer that
// runs is read from the status lines ("Write in Progress...", "Read in Progress..."); the caller
// feeds its figures.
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
        std::string Phase;  // empty: no transfer runs
        std::string Action;
        bool operator==(const Running&) const = default;
    };
    static Running Transfer_Of(const StatusCodes& codes);
    void Write_Progress();
    void Write_Line(const Progress_Event& event) const;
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
