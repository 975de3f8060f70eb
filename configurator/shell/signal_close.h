#pragma once

// Closing the configurator as its close button does when a termination signal comes.

class QWidget;

// Catches SIGTERM, SIGINT and SIGHUP from the start of the program, so that none is lost while the
// windows are being created.
void Catch_Termination_Signals();

// Makes a caught SIGTERM, SIGINT or SIGHUP close `window` as its close button does and then end the
// program, also while a modal dialog is open; from the event loop rather than from inside the
// signal handler.
void Close_On_Termination_Signals(QWidget* window);

// Whether a caught signal is closing the program: nobody may then be there to answer a box.
bool Termination_Requested();
