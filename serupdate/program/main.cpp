// The serupdate program: the command line, the window, the outputs and the signals wired together.

#include "sequences/command_line.h"
#include "outputs/end_deadline.h"
#include "outputs/escaped_text.h"
#include "outputs/line_outlet.h"
#include "system/path_text.h"
#include "system/program_start.h"
#include "system/standard_error.h"
#include "reporting/run_progress.h"
#include "sequences/run_facts.h"
#include "reporting/run_recorder.h"
#include "sequences/status_lines.h"
#include "system/termination_signals.h"
#include "window/updater_window.h"
#include "window/updater_messages.h"

#include "link/link_trace.h"
#include "serial/port_holder.h"

#include "exchange/unattended_run.h"

#include <QApplication>
#include <QDateTime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Scripts and tests set SERUPDATE_EXIT_WHEN_DONE=1: the program then ends when its sequence ends,
// prints the status lines, and reports through its exit status whether every phase ended "OK".
bool Exit_When_Done()
{
    return qEnvironmentVariable(Exit_When_Done_Variable) == QLatin1String("1");
}

// The lines that the scripted mode prints on the standard output, written as the progress lines
// are: a reader that does not read never holds the run, and lines it did not get are said.
class Printed_Lines {
public:
    Printed_Lines() : Outlet(Line_Outlet::Open(QStringLiteral("/dev/stdout"), &Problem)) {}

    void Print(const QString& line)
    {
        if (Outlet)
            Outlet->Write(line.toLocal8Bit() + '\n');
    }
    // Waits for the reader until `giveUpAt` and says what it did not get, once.
    void Finish(End_Deadline::Clock::time_point giveUpAt)
    {
        if (Outlet) {
            Outlet->Finish(giveUpAt);
            Problem = Outlet->Problem();
        }
        if (!Problem.isEmpty() && !Said)
            std::fprintf(stderr, "serupdate: status lines cut short: standard output: %s\n", Problem.toLocal8Bit().constData());
        Said = Said || !Problem.isEmpty();
    }

private:
    QString Problem;
    const std::unique_ptr<Line_Outlet> Outlet;
    bool Said = false;
};

// A run ends once a transfer has gone nowhere for SERUPDATE_SILENCE_LIMIT seconds; unattended,
// for 60 s without it: nobody is there to close a window over a device that has stopped answering.
// With a window and no limit set, a transfer retries until the window is closed.
int64_t Silence_Limit_Ms(bool unattended)
{
    constexpr double DefaultSeconds = 60;
    bool ok = false;
    const double seconds = qEnvironmentVariable(Silence_Limit_Variable).toDouble(&ok);
    if (ok && seconds > 0)
        return static_cast<int64_t>(seconds * 1000);
    return unattended ? static_cast<int64_t>(DefaultSeconds * 1000) : 0;
}

// The parameters for the trace's first line, each escaped, so that none can split the line.
QString Escaped_Parameters(const QStringList& parameters)
{
    QStringList escaped;
    for (const QString& parameter : parameters)
        escaped << Escaped_Text(parameter);
    return escaped.join(QLatin1Char(' '));
}

constexpr int PhaseFailed = 1;
constexpr int NothingDone = 2;
constexpr int CannotRun = 2;
constexpr int RecordLost = 3;

}  // namespace

int main(int argc, char** argv)
{
    Unblock_Standard_Error();
    // Settled before the toolkit starts, which needs a display and would abort without one.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (Asks_For_Help(arguments)) {
        std::fputs(Usage_Text().c_str(), stdout);
        return 0;
    }
    const std::string noDisplay = Missing_Display_Line(arguments, [](const char* name) { return std::getenv(name); });
    if (!noDisplay.empty()) {
        std::fprintf(stderr, "%s\n", noDisplay.c_str());
        return CannotRun;
    }

    Hold_Termination_Signals();
    QApplication app(argc, argv);
    // Checked before anything is opened, read or written.
    const QStringList parameters = Parameter_Texts(argc, argv);
    const QString problem = Parameter_Problem(parameters);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "serupdate: %s\n\n%s", problem.toLocal8Bit().constData(), Usage_Text().c_str());
        return CannotRun;
    }
    Close_On_Termination_Signals();
    const bool unattended = Exit_When_Done();
    // Made before the window and ended after it, so that the worker's last lines are written.
    const std::unique_ptr<LinkTrace> trace = LinkTrace::From_Environment([](const std::string& name) {
        return Escaped_Text(Path_Text(QByteArray::fromStdString(name))).toStdString();
    });
    // Every output's reader that does not read gets one grace at the end, shared by all.
    End_Deadline ending;
    const auto endBegins = [&ending, &trace] {
        ending.Begin();
        if (trace)
            trace->Set_End_Deadline(ending.At());
    };
    if (trace)
        trace->Line(("serupdate " + QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + ", parameters: "
                     + Escaped_Parameters(parameters))
                        .toStdString());
    std::unique_ptr<Printed_Lines> printed;
    if (unattended) {
        printed = std::make_unique<Printed_Lines>();
        Set_Updater_Message_Handler([&printed](UpdaterMessage, const QString& text) { printed->Print(text); });
    }

    Updater_Window window(parameters);
    window.Set_Trace(trace.get());
    window.Set_Silence_Limit(Silence_Limit_Ms(unattended));
    // SERUPDATE_RESULT=<file>: a result record of the run for the configurator's history.
    Run_Recorder recorder(Path_Text(qgetenv(Result_Variable)), window, ending);
    // SERUPDATE_PROGRESS=<file>: progress lines as the run goes, for a program that follows it.
    Run_Progress progress(Path_Text(qgetenv(Progress_Variable)), window, ending);
    if (window.Mode() == StartMode::NothingToDo) {
        endBegins();
        if (printed)
            printed->Finish(ending.At());
        recorder.Program_Ends();
        progress.Program_Ends();
        return recorder.Lost() ? RecordLost : unattended ? NothingDone : 0;
    }
    // A port that another program holds is said before the sequence tries it, with who holds it.
    const QByteArray& port = window.Run_Parameters().PortName;
    if (const std::optional<Port_Holder> holder = Port_Held_By(port.toStdString())) {
        std::fprintf(stderr, "serupdate: %s: port in use by %s\n", Escaped_Text(Path_Text(port)).toLocal8Bit().constData(),
                     Escaped_Text(QString::fromStdString(Holder_Text(*holder))).toLocal8Bit().constData());
    }
    // The status lines come before the record, which may go to the same standard output.
    if (unattended) {
        QObject::connect(&window, &Updater_Window::Sequence_Ended, &app, [&window, &printed, &ending, &endBegins] {
            endBegins();
            for (const QString& line : Result_Report(window.Status()))
                printed->Print(line);
            const QString why = Reason_Text(window.Facts());
            if (!All_Phases_Ok(window.Status()) && !why.isEmpty())
                std::fprintf(stderr, "serupdate: %s\n", why.toLocal8Bit().constData());
            printed->Finish(ending.At());
            QCoreApplication::exit(All_Phases_Ok(window.Status()) ? 0 : PhaseFailed);
        });
    }
    QObject::connect(&window, &Updater_Window::Sequence_Ended, &app, [&recorder] { recorder.Sequence_Ended(); });
    QObject::connect(&window, &Updater_Window::Status_Changed, &app, [&progress] { progress.Status_Changed(); });
    QObject::connect(&window, &Updater_Window::Transfer_Looked_At, &app, [&progress] { progress.Transfer_Looked_At(); });
    QObject::connect(&window, &Updater_Window::Sequence_Ended, &app, [&progress] { progress.Sequence_Ended(); });
    window.show();
    const int status = app.exec();
    endBegins();
    if (printed)
        printed->Finish(ending.At());
    recorder.Program_Ends();
    progress.Program_Ends();
    // A record asked for and not written must not leave a script with an earlier one as this run's.
    return recorder.Lost() ? RecordLost : status;
}
