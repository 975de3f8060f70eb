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
std::vector<std::string> Child_Environment(int windowless)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        if (windowless == 0 || std::strncmp(*entry, "QT_QPA_PLATFORM=", 16) != 0)
            entries.emplace_back(*entry);
    }
    if (windowless != 0)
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

bool Has_Ended(pid_t pid, int* exitStatus)
{
    pid_t result;
    int status = 0;
    do {
        result = ::waitpid(pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    *exitStatus = result > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result != 0;  // ended and reaped, or not ours to wait for any more
}

}  // namespace

Program_Run Start_Program(const QString& programFile, const QString& commandLine, int windowless,
                          std::chrono::milliseconds limit,
                          const QStringList& extraEnvironment)
{
    std::string program = programFile.toLocal8Bit().toStdString();
    std::vector<std::string> arguments{program};
    for (const QString& word : Split_Command_Line(commandLine))
        arguments.push_back(word.toLocal8Bit().toStdString());
    std::vector<std::string> environment = Child_Environment(windowless);
    // An added entry takes the place of one of the same name: a child reads only the first.
    for (const QString& entry : extraEnvironment) {
        const std::string added = entry.toLocal8Bit().toStdString();
        const std::string name = added.substr(0, added.find('=') + 1);
        std::erase_if(environment, [&](const std::string& old) { return old.starts_with(name); });
        environment.push_back(added);
    }
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);

    Program_Run run;
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return run;
    run.Started = true;

    Input_Blocker blocker;
    const auto t0 = std::chrono::steady_clock::now();
    for (;;) {
        if (Has_Ended(pid, &run.Exit_Status)) {
            run.Ended = true;
            return run;
        }
        if (std::chrono::steady_clock::now() - t0 >= limit) {
            Reap_Later(pid);
            return run;
        }
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
}
