/*
 * Blocks SIGTERM and SIGINT, then receives them through a descriptor that the Qt event loop
 * watches, so the shutdown runs as ordinary code and not inside a signal handler.
 */
#include "sequences/termination_signals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t Termination_Set()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

void Hold_Termination_Signals()
{
    const sigset_t set = Termination_Set();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void Close_On_Termination_Signals()
{
    const sigset_t set = Termination_Set();
    const int pending = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (pending < 0)
        return;
    auto* notifier = new QSocketNotifier(pending, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [pending] {
        signalfd_siginfo info;
        // Empties the descriptor, or the notifier would fire again; being non-blocking, the read
        // fails once nothing is left, which ends the loop.
        while (::read(pending, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
}
