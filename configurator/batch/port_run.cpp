/*
 * Keeps what is known of one port: whether it is present, whether plug and go may start it, and
 * how its run stands. Batch_Engine drives it through Started, Apply for each progress line, and
 * Ended with the record. Presence is separate from the run, so Gone leaves a run's state and words
 * untouched.
 */
#include "batch/port_run.h"

void Port_Run::Seen(bool whileWatching)
{
    // Only a port that was absent turns fresh, so this test must come before Is_Present is set.
    // One already present keeps its mark through repeated listings.
    if (!whileWatching)
        Fresh = false;
    else if (!Is_Present)
        Fresh = true;
    Is_Present = true;
}

void Port_Run::Gone()
{
    Is_Present = false;
    Fresh = false;
}

void Port_Run::Started()
{
    Current = State::Running;
    // Plug and go starts a port once per plugging: after this it must be gone and seen again to be
    // fresh.
    Fresh = false;
    Device.clear();
    Transfer_Phase.clear();
    Transfer_Action.clear();
    Init_Word.clear();
    Firmware_Word.clear();
    Result_Note.clear();
    Project_Word.clear();
    Result.clear();
    Done = 0;
    Total = -1;
}

void Port_Run::Apply(const Progress_Event& event)
{
    if (!Running())
        return;
    // A word the event does not carry leaves the earlier one standing.
    const auto word = [](const std::optional<std::string>& told, QString* kept) {
        if (told)
            *kept = QString::fromStdString(*told);
    };
    const auto words = [this, &word](const Progress_Event& e) {
        word(e.Init, &Init_Word);
        word(e.Firmware, &Firmware_Word);
        word(e.Project, &Project_Word);
    };
    switch (event.Kind) {
    case Progress_Kind::Start: break;
    case Progress_Kind::Status: words(event); break;
    case Progress_Kind::Device: Device = QString::number(event.Device_Id); break;
    case Progress_Kind::Progress:
        Transfer_Phase = QString::fromStdString(event.Phase);
        Transfer_Action = QString::fromStdString(event.Action);
        Done = event.Done;
        Total = event.Total;
        break;
    // The verdict waits for the record: the row shows what the history keeps.
    case Progress_Kind::End: words(event); break;
    }
}

void Port_Run::Stopping()
{
    if (Current == State::Running)
        Current = State::Stopping;
}

void Port_Run::Ended(const History_Record& record)
{
    Current = State::Ended;
    Result = record.Verdict;
    Result_Note = record.Note;
    // The record says -1 where no identifier was read.
    if (!record.Device_Id.isEmpty() && record.Device_Id != QLatin1String("-1"))
        Device = record.Device_Id;
    // A record without status words (no updater record at all) leaves what the lines told.
    if (!record.Init.isEmpty() || !record.Firmware.isEmpty() || !record.Project.isEmpty()) {
        // The three are replaced together, so a word empty in the record clears what the lines
        // told.
        Init_Word = record.Init;
        Firmware_Word = record.Firmware;
        Project_Word = record.Project;
    }
}

int Port_Run::Percent() const
{
    // Total is -1 until a progress event comes, and zero must not reach the division. Fractions
    // are dropped: 2047 of 2048 gives 99.
    if (Total < 0)
        return -1;
    return Total == 0 ? 100 : int(Done * 100 / Total);
}
