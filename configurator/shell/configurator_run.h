#pragma once

// The configurator's whole run, from its windows' creation to the end of the event loop.

#include <functional>

class QWidget;

// The configurator's whole run: creates every window, shows the main window and runs the event
// loop until the main window closes. `afterShow` is called just after the main window is told to
// show, before the event loop starts (the start-time benchmark watches the window from there).
int Run_Configurator(int argc, char** argv, const std::function<void(QWidget& mainWindow)>& afterShow = {});
