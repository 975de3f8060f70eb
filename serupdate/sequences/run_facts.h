#pragma once

// What a run has learnt and sent, and the sentence that says why it did not end "OK".

#include "sequences/run_reason.h"

#include <QString>
#include <cstdint>

// What a run has learnt and sent, as its record names it. The hashes are those of the bytes sent
// (or, reading the configuration back, of the image read), never of a file read again later.
struct Run_Facts {
    int32_t Device_Id = -1;   // the identifier judged; -1 when none was read
    QString Firmware_File;    // the firmware chosen for the board; empty before the firmware phase
    QString Firmware_Sha256;  // of the firmware bytes sent; empty when none were
    QString Image_Sha256;     // of the configuration image sent or read back; empty without one
    Run_Reason Reason = Run_Reason::None;
    int64_t Difference_Address = -1;  // where a read-back first differs from what was written
};

// A sentence for the person who ran it: what happened and what to do; empty for no reason.
QString Reason_Text(const Run_Facts& facts);
