#include "shell/main_window.h"
#include "shell/signal_close.h"

#include <QApplication>

int main(int argc, char** argv)
{
    Catch_Termination_Signals();
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Configurator"));

    // The main window comes first: its creation work makes the workspace and loads the texts that
    // every later window captions itself from. Closing it ends the program.
    TFVeldrinoFirmWare mainWindow(QCoreApplication::applicationDirPath());
    Close_On_Termination_Signals(&mainWindow);
    mainWindow.show();
    return app.exec();
}
