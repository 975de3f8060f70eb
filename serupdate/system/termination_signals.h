#pragma once

// SIGTERM, SIGINT and SIGHUP held back from the start, and handled from the event loop.

#include <functional>

// Holds SIGTERM, SIGINT and SIGHUP back from the start of the program, before any thread is made
// (threads inherit the setting), so that none ends the program in the middle of a transfer.
void Hold_Termination_Signals();

// Once the application object exists: a held SIGTERM, SIGINT or SIGHUP closes every window as its
// close button does (a running transfer is aborted and its partial read-back file deleted; an open
// message box is dismissed) and ends the program. Handled from the event loop.
void Close_On_Termination_Signals();

// Once the application object exists: `handler` is called from the event loop at every held
// SIGTERM, SIGINT or SIGHUP.
void On_Termination_Signals(std::function<void()> handler);
