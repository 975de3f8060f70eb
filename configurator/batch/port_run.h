#pragma once

// One port of a batch and what the run on it has told so far.

#include "exchange/progress_line.h"
#include "history/update_history.h"

#include <QString>

// One port of a batch: whether its adapter is plugged in, the run on it and what that run has told
// so far. Plain state, driven by the batch engine and read by the window.
class Port_Run {
public:
    enum class State { Idle, Running, Stopping, Ended };

    State Now() const { return Current; }
    bool Present() const { return Is_Present; }
    bool Running() const { return Current == State::Running || Current == State::Stopping; }

    // The port is in the list (again). A port seen coming while the batch watches is fresh: plug and
    // go may start it, once; a port there at the first look of an opening is not.
    void Seen(bool whileWatching);
    // Gone from the list: the device at the end of its cable goes with it, and the next one plugged
    // in is fresh.
    void Gone();
    // Whether plug and go starts a run here now: a fresh port, present, with no run going.
    bool Starts_When_Plugged() const { return Is_Present && Fresh && !Running(); }
    // Whether a run may start here: present, with none going.
    bool May_Start() const { return Is_Present && !Running(); }

    // A run began: what the last run told is cleared, and the port is no longer fresh.
    void Started();
    // What a progress line tells, while a run is going; lines before or after a run are passed over.
    void Apply(const Progress_Event& event);
    // Asked to stop: it is ended when its updater has gone.
    void Stopping();
    // The run is over, with the record that the history keeps of it: its verdict and status words
    // stand, over what the lines told.
    void Ended(const History_Record& record);

    QString Device_Id() const { return Device; }
    // The phase of the current transfer, "firmware" or "project", and its action, "write" or
    // "read"; empty before the first transfer.
    QString Phase() const { return Transfer_Phase; }
    QString Action() const { return Transfer_Action; }
    // Of the current transfer, 0 to 100; -1 before any.
    int Percent() const;
    QString Init() const { return Init_Word; }
    QString Firmware() const { return Firmware_Word; }
    QString Project() const { return Project_Word; }
    // The verdict at the end of the run; empty before.
    QString Verdict() const { return Result; }
    // Why the run is not OK, as its record's note keeps it; empty before the end and for OK.
    QString Note() const { return Result_Note; }

private:
    State Current = State::Idle;
    bool Is_Present = false;
    bool Fresh = false;
    QString Device, Transfer_Phase, Transfer_Action, Init_Word, Firmware_Word, Project_Word, Result, Result_Note;
    qint64 Done = 0, Total = -1;
};
