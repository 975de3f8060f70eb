#include "system/termination_signals.h"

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
    sigaddset(&set, SIGHUP);  // a terminal closed or a session dropped ends a run as SIGTERM does
    return set;
}

}  // namespace

void Hold_Termination_Signals()
{
    const sigset_t set = Termination_Set();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void On_Termination_Signals(std::function<void()> handler)
{
    const sigset_t set = Termination_Set();
    const int pending = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (pending < 0)
        return;
    auto* notifier = new QSocketNotifier(pending, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [pending, handler = std::move(handler)] {
        signalfd_siginfo info;
        while (::read(pending, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        handler();
    });
}

void Close_On_Termination_Signals()
{
    On_Termination_Signals([] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
}
