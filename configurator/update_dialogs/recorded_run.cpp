/*
 * Runs an updater and leaves a record of the run in the history. Start_Recorded_Run starts the
 * program and waits, Run_Record builds the record from the updater's own result where there is one
 * and from the plan otherwise, and Add_To_History appends it to the active project's file. Only a
 * serial run is told where to write a result, so an Ethernet run is recorded from the plan.
 */
#include "update_dialogs/recorded_run.h"

#include "common/program_values.h"
#include "exchange/run_words.h"
#include "exchange/unattended_run.h"
#include "launch/launcher.h"
#include "history/history_texts.h"
#include "system_helpers/sha256.h"
#include "widgets/message_box.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Empty both for an empty path and for a file that cannot be hashed, so a missing file leaves a
// gap in the record but does not stop it.
QString Sha256_Of(const QString& path)
{
    if (path.isEmpty())
        return {};
    const System_Value<std::string> hashed = Sha256_Of_File(QFile::encodeName(path).toStdString());
    return hashed.Ok() ? QString::fromStdString(hashed.Value) : QString();
}

History_Record Run_Record(const Planned_Run& plan, const QByteArray& result, const QString& started, bool startedOk,
                          bool ended, int exitStatus, double seconds)
{
    History_Record record;
    const bool fromUpdater = !result.isEmpty() && Record_From_Result(result, &record);
    record.Kind = plan.Kind;
    record.Link = plan.Link;
    // serupdate looks for the adapter when it ends, when one pulled out during the run is gone.
    if (!plan.Adapter_Serial.isEmpty() || !fromUpdater)
        record.Adapter_Serial = plan.Adapter_Serial;
    // The updater's own record stands, apart from the kind, the link and an adapter serial number
    // known to the plan.
    if (fromUpdater)
        return record;
    record.Time = started;
    record.Port = plan.Port;
    record.Operations = plan.Operations;
    record.Hardware_Type = QString::number(plan.Hardware_Type);
    record.Firmware_File = QFileInfo(plan.Firmware_Path).fileName();
    record.Firmware_Sha256 = Sha256_Of(plan.Firmware_Path);
    // Hashed after the run, so for a read-back this describes the file as the run left it.
    record.Image_Sha256 = Sha256_Of(plan.Image_Path);
    // One decimal: 12340 ms arrive as 12.34 and are recorded as "12.3".
    record.Duration_S = QString::number(seconds, 'f', 1);
    // Tested first, because `ended` and `exitStatus` mean nothing for a program that did not
    // start. An exit status goes into the note only and does not decide the verdict.
    if (!startedOk) {
        record.Verdict = QString::fromLatin1(Verdict_Word::Failed);
        record.Note = QStringLiteral("the updater could not be started");
    } else if (!ended) {
        record.Verdict = Verdict_Unknown;
        record.Note = QStringLiteral("the updater was still running when the configurator stopped waiting");
    } else {
        record.Verdict = Verdict_Unknown;
        record.Note = plan.Link == QLatin1String("serial")
                          ? QStringLiteral("the updater ended without a result record; exit status %1").arg(exitStatus)
                          : QStringLiteral("netupdate tells no result; exit status %1").arg(exitStatus);
    }
    return record;
}

History_Record Start_Recorded_Run(const QString& updater, const QString& parameter, const Planned_Run& plan)
{
    const QString started = Run_Start_Time();
    // Deleted with its contents when this function returns, so the result has to be read before
    // that.
    QTemporaryDir resultFolder;
    const QString resultPath = resultFolder.filePath(QStringLiteral("result.json"));
    QStringList environment;
    if (plan.Link == QLatin1String("serial") && resultFolder.isValid())
        environment.append(QString::fromLatin1(Result_Variable) + QLatin1Char('=') + resultPath);
    // The dialog waits for serupdate a limited time: a device that stops answering ends the run
    // within it, with its cause on serupdate's window and in the record, instead of an unknown end.
    if (plan.Link == QLatin1String("serial"))
        environment.append(QString::fromLatin1(Silence_Limit_Variable) + QStringLiteral("=60"));
    QElapsedTimer clock;
    clock.start();
    const Program_Run run = Start_Program(updater, parameter, 0, Start_Program_Limit, environment);
    QByteArray result;
    // A file that is missing or cannot be opened leaves `result` empty, which sends Run_Record to
    // the plan. At most 65536 bytes are read.
    if (QFile file(resultPath); file.open(QIODevice::ReadOnly))
        result = file.read(64 * 1024);

    const History_Record record
        = Run_Record(plan, result, started, run.Started, run.Ended, run.Exit_Status, clock.elapsed() / 1000.0);
    Add_To_History(record);
    return record;
}

void Add_To_History(const History_Record& record)
{
    const ProgramValues& values = Program_Values();
    // Without an active project there is no history to write to; the caller of Start_Recorded_Run
    // still gets its record.
    if (!values.Project_Dir.isEmpty())
        Add_To_History(Join_Path(values.Project_Dir, History_File_Name), record);
}

// A failed write is shown to the user but not returned, so it does not change the outcome of the
// run.
void Add_To_History(const QString& historyPath, const History_Record& record)
{
    QString error;
    if (!Append_History(historyPath, record, &error))
        Show_Message(MessageKind::Error, Text(Text_History_Not_Written) + QLatin1Char('\n') + historyPath + QStringLiteral(": ") + error);
}

QString Run_Start_Time()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Qt writes the offset, such as "+02:00", only for a time that carries one; a plain local time
    // would be written without it.
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
}
