#pragma once

// Reading serupdate's progress lines: the event of one line, and whole lines cut from what arrives.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// serupdate's progress lines (SERUPDATE_PROGRESS): one JSON object a line, each naming its event.
enum class Progress_Kind { Start, Status, Device, Progress, End };

// What one line tells. A status or end line may name only some of the three status words: the
// others are then left as they were.
struct Progress_Event {
    Progress_Kind Kind = Progress_Kind::Status;
    QString Port{};        // start
    QString Operations{};  // start
    std::optional<QString> Init{}, Firmware{}, Project{};  // status, end
    QString Device_Id{};   // device
    QString Phase{};       // progress: "firmware" or "project"
    QString Action{};      // progress: "write" or "read"
    qint64 Done = 0;       // progress: bytes of this transfer so far, of Total
    qint64 Total = 0;
    QString Verdict{};     // end: "OK", "FAILED" or "INTERRUPTED"
};

// The event of one line (without its line end), or nothing for a line that is no progress line:
// text that is not a JSON object (the printed status lines share the output), an event or a phase
// not known, a progress line whose counts do not add up, a line without the values its event needs.
// Keys not known are passed over.
std::optional<Progress_Event> Parse_Progress_Line(QByteArrayView line);

// Cuts what a program writes into whole lines, whatever pieces it arrives in. A line longer than
// any progress line is dropped whole, so that a run of garbage cannot grow without bound.
class Progress_Lines {
public:
    static constexpr qsizetype Longest_Line = 16 * 1024;

    // The lines that `bytes` completes, without their line ends; a last piece without a line end
    // waits for the rest, and is never a line by itself: a line cut off when the program ended is
    // no line.
    QList<QByteArray> Take(QByteArrayView bytes);

private:
    QByteArray Pending;
    bool Skipping = false;  // within a line too long to keep
};
