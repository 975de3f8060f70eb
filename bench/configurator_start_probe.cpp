// The configurator's own start-up, which prints "shown" and ends once its main window has been
// painted for the first time; configurator_start_bench times it.
#include "shell/configurator_run.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class First_Paint : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            // Reported from the event loop, once this paint has reached the window.
            QTimer::singleShot(0, [] {
                std::puts("shown");
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool seen = false;
};

}  // namespace

int main(int argc, char** argv)
{
    First_Paint watcher;
    return Run_Configurator(argc, argv, [&](QWidget& mainWindow) { mainWindow.installEventFilter(&watcher); });
}
