#include "batch/batch_run.h"

#include "exchange/unattended_run.h"
#include "outputs/escaped_text.h"
#include "outputs/result_file.h"
#include "outputs/result_record.h"
#include "serial/port_holder.h"
#include "system/path_text.h"

#include <csignal>
#include <pthread.h>

Batch_Run::Batch_Run(Batch_Plan plan, QString updaterProgram, Printer print, Printer printError)
    : Plan(std::move(plan))
    , Updater_Program(std::move(updaterProgram))
    , Print_Line(std::move(print))
    , Print_Error(std::move(printError))
{
}

Batch_Run::~Batch_Run()
{
    // Never left behind: an updater still running when the batch ends is stopped and waited for.
    Stop();
    // Stop has signalled the running updaters together, so they wind down at the same time; each
    // wait is limited to 30 seconds.
    for (const auto& run : Runs)
        if (run->Process->state() != QProcess::NotRunning)
            run->Process->waitForFinished(30000);
}

void Batch_Run::Start()
{
    for (const QString& port : Plan.Ports) {
        auto run = std::make_unique<Port_Run>(Port_Run{port, std::make_unique<QProcess>(), Port_Follower(port), {}});
        Port_Run& r = *run;
        Runs.push_back(std::move(run));
        QList<QByteArray> parameters;
        for (const QString& parameter : Plan.Parameters(port))
            parameters << Path_Bytes(parameter);
        QList<QByteArray> settings;
        for (const Environment_Entry& entry : Unattended_Environment(Path_Bytes(Plan.Record_Path(port)).toStdString()))
            settings << QByteArray::fromStdString(entry.Name + '=' + entry.Value);
        r.Command = std::make_unique<Exact_Command>(Path_Bytes(Updater_Program), parameters, settings);
        // The batch holds the termination signals for its own handling; each updater handles its own.
        // The updater is started from here with its exact bytes, in place of QProcess's text arguments.
        r.Process->setChildProcessModifier([command = r.Command.get()] {
            sigset_t none;
            sigemptyset(&none);
            ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
            command->Exec();
        });
        connect(r.Process.get(), &QProcess::readyReadStandardOutput, this, [this, &r] { Read_Output(r); });
        connect(r.Process.get(), &QProcess::readyReadStandardError, this, [this, &r] { Read_Errors(r); });
        connect(r.Process.get(), &QProcess::finished, this, [this, &r](int code, QProcess::ExitStatus status) {
            Updater_Ended(r, status == QProcess::CrashExit ? QStringLiteral("serupdate ended abnormally")
                                                            : QStringLiteral("serupdate ended with status %1 without a result").arg(code));
        });
        connect(r.Process.get(), &QProcess::errorOccurred, this, [this, &r](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                Updater_Ended(r, QStringLiteral("serupdate cannot be started: ") + r.Process->errorString());
        });
    }
    for (const auto& run : Runs) {
        // Replaced before the updater starts, so that a run that dies leaves no earlier verdict.
        Run_Result begun
            = Begun_Run(run->Port, Plan.Words.mid(0, 4).join(QLatin1Char(' ')).toUpper(), Plan.Words.value(6).toInt());
        // A port that another program holds is said as such before anything runs on it.
        const std::optional<Port_Holder> holder = Port_Held_By(Path_Bytes(run->Port).toStdString());
        if (holder)
            begun.Reason = Reason_Port_Busy;
        QString error;
        QString why;
        if (!Write_Result_File(Plan.Record_Path(run->Port), Result_Record(begun), &error))
            why = QStringLiteral("its record cannot be written: ") + error;
        else if (holder)
            why = QStringLiteral("port in use by ") + Escaped_Text(QString::fromStdString(Holder_Text(*holder)));
        if (why.isEmpty()) {
            run->Process->start(Updater_Program, {});
        } else {
            // From the event loop, so that whoever waits for Finished hears it.
            Port_Run* port = run.get();
            QMetaObject::invokeMethod(this, [this, port, why] { Updater_Ended(*port, why); }, Qt::QueuedConnection);
        }
    }
}

void Batch_Run::Stop()
{
    for (const auto& run : Runs)
        if (run->Process->state() == QProcess::Running)
            run->Process->terminate();
}

void Batch_Run::Read_Output(Port_Run& run)
{
    for (const std::string& line : run.Lines.Take(run.Process->readAllStandardOutput().toStdString()))
        Print(run.Follower.Take(line));
}

void Batch_Run::Read_Errors(Port_Run& run)
{
    const QList<QByteArray> lines = run.Process->readAllStandardError().split('\n');
    for (const QByteArray& line : lines)
        if (!line.isEmpty())
            Print_Error(Escaped_Text(run.Port) + QStringLiteral(": ") + Harmless_Line(Path_Text(line)));
}

void Batch_Run::Updater_Ended(Port_Run& run, const QString& why)
{
    if (run.Done)
        return;
    run.Done = true;
    // Output still buffered is read before the follower hears of the end, since it may hold the
    // end event; without that event the port would count as failed.
    Read_Output(run);
    Read_Errors(run);
    Print(run.Follower.Updater_Ended(why));
    for (const auto& other : Runs)
        if (!other->Done)
            return;
    if (Summarised)
        return;
    Summarised = true;
    bool allOk = true;
    for (const auto& other : Runs) {
        Print_Line(other->Follower.Summary(Plan.Record_Path(other->Port)));
        allOk = allOk && other->Follower.Ok();
    }
    emit Finished(allOk ? 0 : 1);
}

void Batch_Run::Print(const QStringList& lines) const
{
    for (const QString& line : lines)
        Print_Line(line);
}
