#pragma once

#include <functional>

// Holds SIGTERM and SIGINT back from the start of the program, before any thread is made (threads
// inherit the setting), so that neither ends the program in the middle of a transfer.
void Hold_Termination_Signals();

// Once the application object exists: a held SIGTERM or SIGINT closes every window as its close
// button does (a running transfer is aborted and its partial read-back file deleted; an open
// message box is dismissed) and ends the program. Handled from the event loop.
void Close_On_Termination_Signals();

// Once the application object exists: `handler` is called from the event loop at every held
// SIGTERM or SIGINT.
void On_Termination_Signals(std::function<void()> handler);
