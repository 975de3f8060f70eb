/*
 * Runs the program from start to end: prepares for termination signals, creates the windows, shows
 * the main one and returns the event loop's exit code.
 */
#include "shell/configurator_run.h"

#include "shell/configurator_windows.h"
#include "shell/signal_close.h"

#include <QApplication>

int Run_Configurator(int argc, char** argv, const std::function<void(QWidget& mainWindow)>& afterShow)
{
    Catch_Termination_Signals();
    // Declared before the windows so that it outlives them, as Qt widgets need a living
    // application object.
    QApplication app(argc, argv);

    // Closing the main window ends the program.
    ConfiguratorWindows windows(QCoreApplication::applicationDirPath());
    Close_On_Termination_Signals(&windows.FVeldrinoFirmWare);
    windows.FVeldrinoFirmWare.show();
    if (afterShow)
        afterShow(windows.FVeldrinoFirmWare);
    return app.exec();
}
