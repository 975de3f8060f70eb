/*
 * Builds the closing message of a serial run from its history record and picks the message box
 * that carries it. The text function shows nothing itself, so the wording can be had without a
 * window; the other calls it and takes an empty result as nothing to say.
 */
#include "update_dialogs/run_outcome.h"

#include "common/program_values.h"
#include "common/shown_words.h"
#include "exchange/run_words.h"
#include "widgets/message_box.h"

#include <QStringList>

QString Run_Outcome_Text(const History_Record& record)
{
    if (record.Verdict == QLatin1String(Verdict_Word::Ok))
        return record.Kind == QLatin1String("read-back") ? QString() : Text(Text_Update_Ok_Next);
    const int lead = record.Kind == QLatin1String("read-back") ? Text_Read_Back_Not_Ok : Text_Update_Not_Ok;
    QStringList lines{Text(lead) + QLatin1Char(' ') + Shown_Verdict(record.Verdict)};
    // One filled status word is enough for the status lines, and then the empty ones pass through
    // Shown_Status_Word too.
    if (!record.Init.isEmpty() || !record.Firmware.isEmpty() || !record.Project.isEmpty()) {
        // The words are swapped for their shown forms in a copy, so the caller's record keeps the
        // stored ones.
        History_Record shown = record;
        for (QString* word : {&shown.Init, &shown.Firmware, &shown.Project})
            *word = Shown_Status_Word(*word);
        lines.append(Status_Lines(shown));
    }
    if (!record.Note.isEmpty())
        lines.append(Shown_Note(record.Note));
    // An empty entry becomes a blank line once the lines are joined.
    lines.append(QString());
    lines.append(Text(Text_See_Update_History));
    return lines.join(QLatin1Char('\n'));
}

void Say_Run_Outcome(const History_Record& record)
{
    const QString text = Run_Outcome_Text(record);
    if (!text.isEmpty())
        Show_Message(record.Verdict == QLatin1String(Verdict_Word::Failed) ? MessageKind::Error
                     : record.Verdict == QLatin1String(Verdict_Word::Ok)   ? MessageKind::Information
                                                                           : MessageKind::Warning,
                     text);
}
