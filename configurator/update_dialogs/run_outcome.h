#pragma once

// What the technician is told after a serial run.

#include "history/update_history.h"

#include <QString>

// Entries of the text table for what the technician is told after a serial run, past the original
// table.
inline constexpr int Text_Update_Not_Ok = 149;
inline constexpr int Text_Read_Back_Not_Ok = 150;
inline constexpr int Text_See_Update_History = 151;
inline constexpr int Text_Update_Ok_Next = 179;

// What a serial run leaves to be said: for one whose verdict is not "OK", the verdict, the three
// status lines as the run's record holds them (or, without them, the record's note), and where the
// record is kept; for an update that ended with "OK", what comes next. Empty for a read-back that
// ended with "OK": the image reader says how it went.
QString Run_Outcome_Text(const History_Record& record);

// Says `Run_Outcome_Text` in a message box: an error for "FAILED", information for "OK", a warning
// otherwise.
void Say_Run_Outcome(const History_Record& record);
