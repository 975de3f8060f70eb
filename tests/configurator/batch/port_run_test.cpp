// serupdate's progress lines as the batch reads them, a port's run, and the question before a stop.

#include "batch/port_run.h"
#include "batch/batch_texts.h"
#include "batch/stop_question.h"
#include "common/program_values.h"
#include "localisation/built_in_texts.h"

#include <gtest/gtest.h>

namespace {

// A line that yields no event makes value() throw, so a mistyped test line fails its test instead
// of quietly applying nothing to the run.
Progress_Event Parsed(const char* line)
{
    return Read_Progress_Line(line).value();
}

// Takes one port through a whole run and into the next: Seen, Started, Apply for each line, Ended
// with the history record, then Started again. What a run knows is built up by Apply and finally
// settled by Ended.
TEST(PortRun, ARunTellsItsProgressAndEndsWithItsRecord)
{
    Port_Run run;
    run.Seen(false);
    run.Started();
    EXPECT_EQ(run.Now(), Port_Run::State::Running);
    // Before the first progress line there is no amount to divide by, and -1 stands for that, so
    // it can't be taken for a real 0 percent.
    EXPECT_EQ(run.Percent(), -1);
    run.Apply(Parsed(R"({"event":"status","init":"OK","firmware":"Write in Progress...","project":"Waiting..."})"));
    run.Apply(Parsed(R"({"event":"device","device_id":"37"})"));
    run.Apply(Parsed(R"({"event":"progress","phase":"firmware","action":"write","done":4096,"total":16384})"));
    EXPECT_EQ(run.Phase() + " " + run.Action(), "firmware write");
    // 4096 of 16384 bytes is 4096 * 100 / 16384 = 25.
    EXPECT_EQ(run.Percent(), 25);
    EXPECT_EQ(run.Firmware(), "Write in Progress...");
    EXPECT_EQ(run.Device_Id(), "37");
    // This status line names the firmware only. The words it leaves out must keep their earlier
    // values, so Init stays "OK" and Project stays "Waiting...".
    run.Apply(Parsed(R"({"event":"status","firmware":"OK"})"));
    EXPECT_EQ(QStringList({run.Init(), run.Firmware(), run.Project()}), QStringList({"OK", "OK", "Waiting..."}));
    run.Apply(Parsed(R"({"event":"end","verdict":"OK","init":"OK","firmware":"OK","project":"OK"})"));
    EXPECT_TRUE(run.Verdict().isEmpty()) << "the record tells the verdict";

    History_Record record;
    // The record differs from the end line on purpose, in the verdict and in the project's word,
    // so the checks below show that the record wins.
    record.Verdict = "FAILED";
    record.Device_Id = "37";
    record.Init = record.Firmware = "OK";
    record.Project = "Failed";
    run.Ended(record);
    EXPECT_EQ(run.Now(), Port_Run::State::Ended);
    EXPECT_EQ(run.Verdict(), "FAILED");
    EXPECT_EQ(run.Project(), "Failed");
    // Lines that come after the end change nothing.
    run.Apply(Parsed(R"({"event":"device","device_id":"99"})"));
    EXPECT_EQ(run.Device_Id(), "37");

    // The next run starts clean.
    run.Started();
    // Started must wipe what the last run left, or the old verdict and device would show beside
    // the new run.
    EXPECT_TRUE(run.Verdict().isEmpty());
    EXPECT_TRUE(run.Device_Id().isEmpty());
    EXPECT_TRUE(run.Init().isEmpty());
    EXPECT_EQ(run.Percent(), -1);
}

// Covers a record that knows less than the lines did: empty status words and a device of "-1" must
// not overwrite what Apply already collected.
TEST(PortRun, ARecordWithoutStatusWordsKeepsWhatTheLinesTold)
{
    Port_Run run;
    run.Seen(false);
    run.Started();
    run.Apply(Parsed(R"({"event":"status","init":"OK","firmware":"Write in Progress...","project":"Waiting..."})"));
    // A run asked to stop still counts as running and still takes lines, so the device line below
    // is not lost.
    run.Stopping();
    EXPECT_EQ(run.Now(), Port_Run::State::Stopping);
    EXPECT_TRUE(run.Running());
    run.Apply(Parsed(R"({"event":"device","device_id":"37"})"));
    History_Record record;
    record.Verdict = "UNKNOWN";
    record.Device_Id = "-1";
    run.Ended(record);
    EXPECT_EQ(run.Firmware(), "Write in Progress...");
    EXPECT_EQ(run.Verdict(), "UNKNOWN");
    EXPECT_EQ(run.Device_Id(), "37") << "-1 says none was read";
}

// A plug is used up by the run it starts. Only Gone followed by Seen(true) makes a new one, while
// May_Start merely asks for a port that is there and has no run going.
TEST(PortRun, PlugAndGoStartsOncePerPlug)
{
    History_Record ok;
    ok.Verdict = "OK";
    // A port there from the first look is not started by itself.
    Port_Run there;
    there.Seen(false);
    EXPECT_FALSE(there.Starts_When_Plugged());
    EXPECT_TRUE(there.May_Start());
    there.Seen(true);
    EXPECT_FALSE(there.Starts_When_Plugged()) << "seen again, not plugged again";

    Port_Run plugged;
    EXPECT_FALSE(plugged.May_Start()) << "not there";
    plugged.Seen(true);
    EXPECT_TRUE(plugged.Starts_When_Plugged());
    plugged.Started();
    EXPECT_FALSE(plugged.Starts_When_Plugged()) << "running";
    EXPECT_FALSE(plugged.May_Start()) << "running";
    plugged.Ended(ok);
    // Looking again after the end reports the same device. If this counted as a plug, a finished
    // device would be written over and over.
    plugged.Seen(true);
    EXPECT_FALSE(plugged.Starts_When_Plugged()) << "the same device, never pulled";
    EXPECT_TRUE(plugged.May_Start()) << "a start asked for";
    plugged.Gone();
    EXPECT_FALSE(plugged.Starts_When_Plugged());
    EXPECT_FALSE(plugged.May_Start());
    plugged.Seen(true);
    EXPECT_TRUE(plugged.Starts_When_Plugged()) << "pulled, and another plugged in";

    // Pulled while running: the run goes on to its end, and the next plug is fresh.
    Port_Run pulled;
    pulled.Seen(true);
    pulled.Started();
    pulled.Gone();
    // The new plug is noted while the old run still goes on, and it is held back until Ended; the
    // check after Ended shows that it was not forgotten.
    pulled.Seen(true);
    EXPECT_FALSE(pulled.Starts_When_Plugged()) << "its run has not ended";
    pulled.Ended(ok);
    EXPECT_TRUE(pulled.Starts_When_Plugged());
}

// A stopped run's device holds what the transfer it was in left: the question before the stop says so
// port by port, in the language chosen.
TEST(StopQuestion, EachPortSaysWhatItsDeviceWillHold)
{
    const auto progress = [](const char* phase, const char* action) {
        Progress_Event event;
        event.Kind = Progress_Kind::Progress;
        event.Phase = phase;
        event.Action = action;
        event.Done = 128;
        event.Total = 256;
        return event;
    };
    // The phase and the action together choose the text. A run with no progress line yet has
    // transferred nothing, so it gets the "held before" text.
    const struct {
        std::optional<Progress_Event> event;
        int held;
    } cases[] = {
        {std::nullopt, Text_Batch_Held_Before},
        {progress("firmware", "write"), Text_Batch_Firmware_Unfinished},
        {progress("firmware", "read"), Text_Batch_Firmware_Not_Compared},
        {progress("project", "write"), Text_Batch_Configuration_Unfinished},
        {progress("project", "read"), Text_Batch_Configuration_Not_Compared},
    };
    ProgramValues& values = Program_Values();
    // The question takes its words from this shared table, so the table must be filled before
    // Stop_Question is called.
    values.Texts = Built_In_Texts();
    // Sized once and not grown afterwards: `running` keeps pointers to the elements, and an append
    // that moved them would leave those pointers dangling.
    QList<Port_Run> runs(std::size(cases));
    QList<QPair<QString, const Port_Run*>> running;
    QStringList expected{values.Texts[Text_Batch_Stop_Runs]};
    for (size_t i = 0; i < std::size(cases); ++i) {
        runs[qsizetype(i)].Started();
        if (cases[i].event)
            runs[qsizetype(i)].Apply(*cases[i].event);
        EXPECT_EQ(Held_After_Stop(runs[qsizetype(i)]), cases[i].held) << i;
        running.append({QStringLiteral("ttyUSB%1").arg(i), &runs[qsizetype(i)]});
        expected.append(QStringLiteral("ttyUSB%1: ").arg(i) + values.Texts[cases[i].held]);
    }
    // The heading comes first, then one line for each port in the order given, with no line end
    // after the last.
    EXPECT_EQ(Stop_Question(running), expected.join('\n'));
}

}  // namespace
