// What the technician is told after a serial run that did not end with "OK", from the run's record.
#include "common/program_values.h"
#include "localisation/language.h"
#include "shipped_languages.h"
#include "update_dialogs/run_outcome.h"
#include "widgets/message_box.h"

#include <gtest/gtest.h>

namespace {

// Builds a serial record. The words are the INIT, FIRMWARE and PROJECT results in that order, and
// must be either none or three, since all three are indexed once the list isn't empty.
History_Record Record(const char* kind, const char* verdict, QStringList words, const char* note = "")
{
    History_Record record;
    record.Kind = kind;
    record.Link = "serial";
    record.Verdict = verdict;
    // An empty list leaves the three fields at their defaults, which is how the table describes a
    // run without a record from serupdate.
    if (!words.isEmpty()) {
        record.Init = words[0];
        record.Firmware = words[1];
        record.Project = words[2];
    }
    record.Note = note;
    return record;
}

// Closes the expected text of every case below whose verdict isn't OK.
const QString Where = "\n\nUpdate History, in the main window, keeps the record of this run.";

TEST(RunOutcome, EveryVerdictButOkIsSaidWithTheRecordsOwnWordsAndOkWithWhatComesNext)
{
    // The expected texts are English, so the texts are set here and don't depend on what an
    // earlier test loaded.
    Load_Default_Texts(Program_Values());
    // An empty text means that nothing may be said at all; the message kind of such a case is then
    // not looked at.
    struct Case {
        History_Record record;
        MessageKind kind;
        QString text;
    };
    const Case cases[] = {
        {Record("update", "OK", {"OK", "OK", "Not Used"}), MessageKind::Information,
         "The update ended with OK. For the next device: put it into boot mode on the same port and execute "
         "again; or close this window."},
        // The image reader says how a read-back went.
        {Record("read-back", "OK", {"OK", "Not Used", "OK"}), MessageKind::Information, ""},
        {Record("update", "FAILED", {"OK", "Not Used", "Error"}), MessageKind::Error,
         "The update of the device did not end with OK. Result: FAILED\nINIT : OK\nFIRMWARE : Not Used\nPROJECT : Error"
             + Where},
        // serupdate's cause, kept as the row's note, says what happened and what to do.
        {Record("update", "FAILED", {"OK", "Error", "Not Run"}, "port lost"), MessageKind::Error,
         "The update of the device did not end with OK. Result: FAILED\nINIT : OK\nFIRMWARE : Error\n"
         "PROJECT : Not Run\nThe port vanished (adapter pulled?). Plug it back and run the update again."
             + Where},
        // The words of phases cut short are shown as the record holds them.
        {Record("update", "INTERRUPTED", {"OK", "interrupted", "not run"}), MessageKind::Warning,
         "The update of the device did not end with OK. Result: INTERRUPTED\nINIT : OK\nFIRMWARE : interrupted\n"
         "PROJECT : not run"
             + Where},
        {Record("read-back", "FAILED", {"Device Not Found", "Not Used", "Not Used"}), MessageKind::Error,
         "The read-back of the configuration did not end with OK. Result: FAILED\nINIT : Device Not Found\n"
         "FIRMWARE : Not Used\nPROJECT : Not Used"
             + Where},
        // No record from serupdate: no status lines to show, the reason instead.
        {Record("read-back", "UNKNOWN", {}, "the updater ended without a result record; exit status 1"),
         MessageKind::Warning,
         "The read-back of the configuration did not end with OK. Result: UNKNOWN\n"
         "the updater ended without a result record; exit status 1"
             + Where},
    };
    // Each case is checked twice: the text as composed, then the messages that really go out. For
    // the UNKNOWN read-back the record has no words, so its note follows the "Result: UNKNOWN"
    // line directly, with no INIT, FIRMWARE or PROJECT lines.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.record.Verdict.toStdString());
        EXPECT_EQ(Run_Outcome_Text(each.record), each.text);
        QList<QPair<MessageKind, QString>> said;
        // Takes the place of the message box, which would otherwise wait for a user. It holds a
        // reference to this round's list, so it must be removed before the round ends.
        Set_Message_Handler([&](MessageKind kind, const QString& text) {
            said.append({kind, text});
            return MessageAnswer::Ok;
        });
        Say_Run_Outcome(each.record);
        Set_Message_Handler({});
        using Said = QList<QPair<MessageKind, QString>>;
        // Comparing whole lists also catches a message said twice, or one said where silence is
        // expected, as after a read-back that ended with OK.
        const Said expected = each.text.isEmpty() ? Said() : Said{{each.kind, each.text}};
        EXPECT_EQ(said, expected);
    }
}

// serupdate's words and verdicts are shown in the language chosen; the record keeps them as they are.
TEST(RunOutcome, SerupdatesWordsAreShownInTheChosenLanguage)
{
    ProgramValues& values = Program_Values();
    values.Language_Dir = Shipped_Language_Folder();
    values.Language_Name = "Deutsch";
    Load_Language(values);
    const History_Record record
        = Record("update", "FAILED", {"OK", "Interrupted", "Not Run"}, "device stopped answering");
    // Only the first five lines are compared: headline, three status lines and the cause. The
    // closing hint at Update History comes after them and is left out. The headline's wording is
    // taken from the loaded texts, so only the translated verdict is spelled out here.
    EXPECT_EQ(Run_Outcome_Text(record).split('\n').mid(0, 5),
              (QStringList{values.Texts[149] + " FEHLGESCHLAGEN", "INIT : OK", "FIRMWARE : Unterbrochen",
                           "PROJECT : Nicht ausgeführt",
                           "Das Gerät antwortet nicht mehr. Prüfen Sie Kabel und Stromversorgung, dann die "
                           "Aktualisierung erneut ausführen."}));
    // Translation happens only in the text shown; the record must still hold the English words
    // afterwards.
    EXPECT_EQ(record.Verdict, "FAILED");
    EXPECT_EQ(record.Note, "device stopped answering") << "the row keeps serupdate's own words";
    // The language is state shared with other tests, so English is loaded again. The checks above
    // are EXPECTs, which don't leave the test on failure, so this is reached even when one of them
    // fails.
    values.Language_Name = "English";
    Load_Language(values);
}

}  // namespace
