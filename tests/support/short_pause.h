#pragma once

// Shorter pauses for the sequence tests.

#include "sequences/updater_device.h"

#include <algorithm>

// Keeps the 100 ms of the identity check (it decides what the device answered in time) and
// shortens the longer pauses of a sequence.
inline void Short_Pause(int milliseconds)
{
    Sleep_Milliseconds(std::min(milliseconds, 300));
}
