#pragma once

// What the tests of the port layer share: opening a port as the boot loader's line, and checking
// the error an operation raises.

#include "serial/terminal_port.h"

#include <gtest/gtest.h>

#include <string>

// Opens a port on the path with the boot loader's line settings.
inline void Open_Boot_Line(Terminal_Port& port, const std::string& path)
{
    port.SetDeviceName(path);
    port.SetLineSettings(Boot_Loader_Line);
    port.Open();
}

// Expects `action` to raise Port_Error with exactly this message and code.
template <class Action>
void Expect_Comm_Error(Action action, const std::string& message, int code)
{
    try {
        action();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const Port_Error& error) {
        EXPECT_EQ(error.what(), message);
        EXPECT_EQ(error.Code(), code);
    }
}
