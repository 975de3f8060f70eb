#pragma once

// serupdate-batch's run: one unattended serupdate per port, all at once, and the lines printed of them.

#include "batch/batch_command_line.h"
#include "batch/exact_command.h"
#include "batch/port_follower.h"
#include "exchange/output_lines.h"

#include <QObject>
#include <QProcess>

#include <functional>
#include <memory>
#include <vector>

// One serupdate per port of the plan, all at once, unattended and without a window, each with its
// own result record and its progress lines on its standard output. Every line worth printing goes
// to `print` as it comes; when the last updater has ended, the summary lines follow and Finished
// is emitted with the exit status (0 when every port ended OK, else 1).
class Batch_Run : public QObject {
    Q_OBJECT
public:
    using Printer = std::function<void(const QString& line)>;

    Batch_Run(Batch_Plan plan, QString updaterProgram, Printer print, Printer printError);
    ~Batch_Run() override;

    void Start();
    // Asks every updater still running to stop (SIGTERM); each then ends INTERRUPTED.
    void Stop();

signals:
    void Finished(int exitStatus);

private:
    struct Port_Run {
        QString Port;
        std::unique_ptr<QProcess> Process;
        Port_Follower Follower;
        Output_Lines Lines;
        bool Done = false;
        std::unique_ptr<Exact_Command> Command{};  // the updater's command line, byte for byte
    };

    void Read_Output(Port_Run& run);
    void Read_Errors(Port_Run& run);
    void Updater_Ended(Port_Run& run, const QString& why);
    void Print(const QStringList& lines) const;

    const Batch_Plan Plan;
    const QString Updater_Program;
    const Printer Print_Line;
    const Printer Print_Error;
    std::vector<std::unique_ptr<Port_Run>> Runs;
    bool Summarised = false;
};
