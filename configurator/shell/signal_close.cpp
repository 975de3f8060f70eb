/*
 * Turns SIGTERM, SIGINT and SIGHUP into an ordinary window close by way of a socket pair: the
 * handler writes a byte, and a notifier in the event loop reads it and closes the window.
 * Catch_Termination_Signals must run first, because Close_On_Termination_Signals does nothing
 * while there is no pair. A byte written between the two calls waits in the pair until the
 * notifier exists.
 */
#include "shell/signal_close.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};
bool terminationRequested = false;

void On_Signal(int)
{
    // write() may be called inside a signal handler and Qt's functions may not, so the closing is
    // left to the event loop.
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
}
}  // namespace

void Catch_Termination_Signals()
{
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);

    struct sigaction action {};
    action.sa_handler = On_Signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);  // a closed terminal must not lose the settings
}

bool Termination_Requested()
{
    return terminationRequested;
}

void Close_On_Termination_Signals(QWidget* window)
{
    if (signalPipe[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char buffer[16];
        [[maybe_unused]] ssize_t got = ::read(signalPipe[0], buffer, sizeof buffer);
        // Set before close(), so that code run by the closing already sees Termination_Requested()
        // as true.
        terminationRequested = true;
        window->close();
        // A modal dialog open at that moment would keep the program running without its window.
        QCoreApplication::quit();
    });
}
