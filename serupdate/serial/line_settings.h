#pragma once

// From the port's line settings to the terminal's.

#include "serial/comm_settings.h"

#include <termios.h>

// Turns the line settings into a raw-mode terminal setting on top of `current` (the device's
// present one). Returns false (errno-style EINVAL case) when Linux has no counterpart for a value:
// the bit rates 14400, 56000, 128000 and 256000, 4 data bits and DTR/DSR flow control.
bool Build_Termios(const Line_Settings& settings, const termios& current, termios& result);
