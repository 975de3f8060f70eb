/*
 * Turns the transfer each running port is in into the question asked before a batch is stopped:
 * first the question itself, then one line per run, ending in what its device is left holding.
 */
#include "batch/stop_question.h"

#include "batch/batch_texts.h"
#include "common/program_values.h"
#include "common/visible_text.h"
#include "exchange/progress_line.h"

#include <QStringList>

int Held_After_Stop(const Port_Run& run)
{
    const bool firmware = run.Phase() == QLatin1String(Progress_Phase::Firmware);
    const bool project = run.Phase() == QLatin1String(Progress_Phase::Project);
    const bool reading = run.Action() == QLatin1String(Progress_Action::Read);
    if (firmware)
        return reading ? Text_Batch_Firmware_Not_Compared : Text_Batch_Firmware_Unfinished;
    if (project)
        return reading ? Text_Batch_Configuration_Not_Compared : Text_Batch_Configuration_Unfinished;
    // The phase is empty before the first transfer, so a run stopped that early gets this text.
    return Text_Batch_Held_Before;
}

QString Stop_Question(const QList<QPair<QString, const Port_Run*>>& running)
{
    QStringList lines{Text(Text_Batch_Stop_Runs)};
    for (const auto& [port, run] : running)
        lines.append(Visible_Text(port) + QStringLiteral(": ") + Text(Held_After_Stop(*run)));
    return lines.join(QLatin1Char('\n'));
}
