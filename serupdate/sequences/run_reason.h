#pragma once

// Why a run did not end "OK", and the record's fixed words for it.

#include <QString>

// Why a run did not end "OK", as far as the run can tell.
enum class Run_Reason {
    None,
    Stopped,             // the window was closed or the program told to end
    PortNotOpen,         // the port could not be opened
    PortBusy,            // another program holds the port
    PortLost,            // the port's device went away during the run (an adapter pulled)
    NoAnswer,            // the device never answered the identifier read
    UnreadableIdentity,  // replies came, but none passed its checksum
    WrongModel,          // the identifier belongs to the other model
    StoppedAnswering,    // a transfer went nowhere for the silence bound
    ReadBackDiffers,     // the device does not hold what was written
    FileMissing,         // the phase's file is not there
    FileRefused,         // the phase's file is empty, too large, no regular file, or unreadable
    TransferIncomplete,  // a transfer ended before its last block (a read-back file not written)
};

// The fixed words of the result record, such as "device stopped answering"; empty for None.
QString Reason_Word(Run_Reason reason);
