#include "launch/launcher.h"

#include "launch/command_words.h"

#include <QApplication>
#include <QEvent>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Swallows the user's input to every window for as long as it lives; painting and timers go on,
// so that a window waiting two minutes for an updater does not look crashed.
class Input_Blocker : public QObject {
public:
    Input_Blocker() { qApp->installEventFilter(this); }
    ~Input_Blocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
            return true;
        case QEvent::Close:
            // The close box is input too; a close that the program itself asks for (on SIGTERM)
            // still passes.
            return event->spontaneous();
        default:
            return false;
        }
    }
};

// The environment for the child: ours, and for a program without a window the offscreen platform.
std::vector<std::string> Child_Environment(int tipo)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        if (tipo == 0 || std::strncmp(*entry, "QT_QPA_PLATFORM=", 16) != 0)
            entries.emplace_back(*entry);
    }
    if (tipo != 0)
        entries.emplace_back("QT_QPA_PLATFORM=offscreen");
    return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A child left running at the limit is reaped whenever it ends, so that it never stays a zombie.
void Reap_Later(pid_t pid)
{
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool Has_Ended(pid_t pid)
{
    pid_t result;
    do {
        result = ::waitpid(pid, nullptr, WNOHANG);
    } while (result < 0 && errno == EINTR);
    return result != 0;  // ended and reaped, or not ours to wait for any more
}

}  // namespace

void Start_Program(const QString& NomeSW, const QString& Parameter, int tipo, std::chrono::milliseconds limit)
{
    std::string program = NomeSW.toLocal8Bit().toStdString();
    std::vector<std::string> arguments{program};
    for (const QString& word : Split_Command_Line(Parameter))
        arguments.push_back(word.toLocal8Bit().toStdString());
    std::vector<std::string> environment = Child_Environment(tipo);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);

    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return;

    Input_Blocker blocker;
    const auto t0 = std::chrono::steady_clock::now();
    for (;;) {
        if (Has_Ended(pid))
            return;
        if (std::chrono::steady_clock::now() - t0 >= limit) {
            Reap_Later(pid);
            return;
        }
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
}
