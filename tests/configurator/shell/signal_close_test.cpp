// A termination signal ends the configurator even while one of its dialogs is open.
#include "shell/signal_close.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>

namespace {

class Main_Window : public QWidget {
public:
    bool closed = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        closed = true;
        event->accept();
    }
};

TEST(TerminationSignal, ClosesTheMainWindowAndEndsTheProgramWhileADialogIsOpen)
{
    Catch_Termination_Signals();
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        Main_Window window;
        Close_On_Termination_Signals(&window);
        window.show();

        QDialog dialog;
        int dialog_result = -1;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [signal] { ::raise(signal); });
            dialog_result = dialog.exec();
        });
        // Should the signal not end the program, this does, so that the test fails instead of waiting.
        QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });

        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_TRUE(window.closed);
        EXPECT_EQ(dialog_result, QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
    }
}

}  // namespace
