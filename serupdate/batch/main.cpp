// serupdate-batch: updates several serial ports at once, one serupdate for each (see
// Batch_Usage_Text), with one exit status for them all.

#include "batch/batch_command_line.h"
#include "batch/batch_run.h"
#include "outputs/escaped_text.h"
#include "system/path_text.h"
#include "system/termination_signals.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int CannotRun = 2;

void Print_To(std::FILE* stream, const QString& line)
{
    std::fputs(line.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv)
{
    // Held from the start, so that a signal never ends the batch before its updaters have stopped.
    Hold_Termination_Signals();
    QCoreApplication app(argc, argv);
    const Batch_Command command = Parse_Batch_Command(Parameter_Texts(argc, argv));
    if (command.Help) {
        std::fputs(Batch_Usage_Text().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!command.Problem.isEmpty()) {
        std::fprintf(stderr, "serupdate-batch: %s\n\n%s", Escaped_Text(command.Problem).toLocal8Bit().constData(),
                     Batch_Usage_Text().toLocal8Bit().constData());
        return CannotRun;
    }
    const QString updater = QCoreApplication::applicationDirPath() + QStringLiteral("/serupdate");
    if (!QFileInfo(updater).isExecutable()) {
        std::fprintf(stderr, "serupdate-batch: %s is not there\n", updater.toLocal8Bit().constData());
        return CannotRun;
    }

    Batch_Run batch(command.Plan, updater, [](const QString& line) { Print_To(stdout, line); },
                    [](const QString& line) { Print_To(stderr, line); });
    QObject::connect(&batch, &Batch_Run::Finished, &app, [](int status) { QCoreApplication::exit(status); });
    On_Termination_Signals([&batch] { batch.Stop(); });
    batch.Start();
    return app.exec();
}
