#pragma once

// The codes of the three status lines, their looks and the report of them.

#include "exchange/status_words.h"

#include <QColor>
#include <QString>
#include <QStringList>

// Codes of the init line.
namespace InitCode {
constexpr int Waiting = 0;
constexpr int Ok = 1;
constexpr int DeviceNotFound = 2;
constexpr int Protection = 3;
}  // namespace InitCode

// Codes of the firmware and the project line.
namespace PhaseCode {
constexpr int NotUsed = 0;
constexpr int Waiting = 1;
constexpr int Ok = 2;
constexpr int WriteInProgress = 3;
constexpr int ReadInProgress = 4;
constexpr int Error = 5;
constexpr int ErrorAfterRead = 6;
constexpr int FileNotFound = 7;
constexpr int FirmwareProtection = 8;  // "PROTECTION" on the firmware line
constexpr int ProjectProtection = 9;   // "PROTECTION" on the project line
// The phase's file is refused before anything is erased or written.
constexpr int FileEmpty = 10;
constexpr int FileTooLarge = 11;   // longer than the device area it is meant for
}  // namespace PhaseCode

using StatusLine = Status_Line;

// The current code of each of the three status lines.
struct StatusCodes {
    int Init = InitCode::Waiting;
    int Firmware = PhaseCode::NotUsed;
    int Project = PhaseCode::NotUsed;

    bool operator==(const StatusCodes&) const = default;
};

struct StatusLook {
    QString Text;
    QColor Colour;
};

// Text and colour that a line shows for a code; unknown codes show a grey "Error".
StatusLook Status_Look(StatusLine line, int code);

// What a line shows once the run has ended: waiting and in-progress texts describe a run still
// going, so a line still "Waiting..." reads "Not Run" and one "... in Progress..." "Interrupted".
StatusLook Result_Look(StatusLine line, int code);

// The caption in front of a line: "INIT :", "FIRMWARE :", "PROJECT :".
QString Status_Caption(StatusLine line);

// One line per status line as the user reads it, e.g. "INIT : OK".
QStringList Status_Report(const StatusCodes& codes);

// The status lines as the outcome of a run that has ended: a line still "Waiting..." reads
// "Not Run", one still "... in Progress..." reads "Interrupted"; every other line as shown.
QStringList Result_Report(const StatusCodes& codes);

// Whether every phase that ran ended "OK" (lines "Not Used" did not run).
bool All_Phases_Ok(const StatusCodes& codes);
