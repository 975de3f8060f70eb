#include "shell/configurator_windows.h"
#include "shell/signal_close.h"

#include <QApplication>

int main(int argc, char** argv)
{
    Catch_Termination_Signals();
    QApplication app(argc, argv);

    // Closing the main window ends the program.
    ConfiguratorWindows windows(QCoreApplication::applicationDirPath());
    Close_On_Termination_Signals(&windows.FVeldrinoFirmWare);
    windows.FVeldrinoFirmWare.show();
    return app.exec();
}
