// serupdate's progress lines as the batch reads them, a port's run, and the question before a stop.

#include "batch/port_run.h"
#include "batch/progress_line.h"
#include "batch/batch_texts.h"
#include "batch/stop_question.h"
#include "common/program_values.h"
#include "localisation/built_in_texts.h"

#include <gtest/gtest.h>

namespace {

// What a parsed line comes to, written out for comparison; "none" for a line passed over.
std::string Told(QByteArrayView line)
{
    // An empty result covers both text that is no event and an event whose values are refused; the
    // table below expects "none" for either.
    const std::optional<Progress_Event> event = Parse_Progress_Line(line);
    if (!event)
        return "none";
    // A word missing from the line is shown as "-", which keeps it apart from a word that is
    // present but empty.
    const auto word = [](const std::optional<QString>& w) { return w ? w->toStdString() : std::string("-"); };
    // Each kind prints only the fields it carries. Without a default label the compiler can warn
    // when a new kind is not handled here, and the "?" below would then fail the comparison.
    switch (event->Kind) {
    case Progress_Kind::Start: return "start " + event->Port.toStdString() + " " + event->Operations.toStdString();
    case Progress_Kind::Status: return "status " + word(event->Init) + "|" + word(event->Firmware) + "|" + word(event->Project);
    case Progress_Kind::Device: return "device " + event->Device_Id.toStdString();
    case Progress_Kind::Progress:
        return "progress " + event->Phase.toStdString() + " " + event->Action.toStdString() + " "
               + std::to_string(event->Done) + "/" + std::to_string(event->Total);
    case Progress_Kind::End:
        return "end " + event->Verdict.toStdString() + " " + word(event->Init) + "|" + word(event->Firmware) + "|"
               + word(event->Project);
    }
    return "?";
}

// Pins down what the reader accepts. Event names must match in case, a status needs at least one
// word given as a string, and an end needs a verdict that is not empty, though its three words may
// be missing.
TEST(ProgressLine, EachEventAndEveryLineThatIsNone)
{
    // Refusals go line by line, with no partial result: a progress line needs a known phase, a
    // known action and whole numbers with 0 <= done <= total. So 5 of 4 is refused, while 0 of 0
    // passes. A device id may be a string or a whole number, and 37 and "37" both come out as the
    // text 37; 3.5 and true do not.
    const struct {
        const char* line;
        const char* told;
    } cases[] = {
        {R"({"event":"start","port":"/dev/ttyUSB0","operations":"FW FR PW PR","pid":1234})",
         "start /dev/ttyUSB0 FW FR PW PR"},
        {R"({"event":"status","init":"OK","firmware":"Write in Progress...","project":"Waiting..."})",
         "status OK|Write in Progress...|Waiting..."},
        {R"({"event":"status","firmware":"OK"})", "status -|OK|-"},
        {R"({"event":"device","device_id":"37"})", "device 37"},
        {R"({"event":"progress","phase":"firmware","action":"write","done":4096,"total":16384})",
         "progress firmware write 4096/16384"},
        {R"({"event":"progress","phase":"project","action":"read","done":0,"total":0})", "progress project read 0/0"},
        {R"({"event":"end","verdict":"OK","init":"OK","firmware":"OK","project":"Not Run"})", "end OK OK|OK|Not Run"},
        {R"(  {"event":"end","verdict":"INTERRUPTED"}  )", "end INTERRUPTED -|-|-"},
        // Keys not known are passed over; so are events not known.
        {R"({"event":"device","device_id":"5","serial":"X","extra":{"a":[1,2]}})", "device 5"},
        {R"({"event":"erase","phase":"firmware"})", "none"},
        {R"({"event":"END","verdict":"OK"})", "none"},
        {R"({"verdict":"OK"})", "none"},
        // The printed status lines share the output, and anything else may come.
        {"INIT : OK", "none"},
        {"FIRMWARE : Write in Progress...", "none"},
        {"", "none"},
        {"\x01\xff\xfe garbage", "none"},
        {"[1,2,3]", "none"},
        {R"("event")", "none"},
        {"{", "none"},
        // Cut off in the middle, or two run together.
        {R"({"event":"progress","phase":"firmware","action":"write","done":40)", "none"},
        {R"({"event":"device","device_id":"1"}{"event":"device","device_id":"2"})", "none"},
        // Values that do not make sense.
        {R"({"event":"progress","phase":"firmware","action":"write","done":5,"total":4})", "none"},
        {R"({"event":"progress","phase":"firmware","action":"write","done":-1,"total":4})", "none"},
        {R"({"event":"progress","phase":"firmware","action":"write","done":1.5,"total":4})", "none"},
        {R"({"event":"progress","phase":"firmware","action":"write","done":"1","total":4})", "none"},
        {R"({"event":"progress","phase":"boot","action":"write","done":1,"total":4})", "none"},
        {R"({"event":"progress","phase":"firmware","action":"erase","done":1,"total":4})", "none"},
        {R"({"event":"progress","phase":"firmware","action":"write","total":4})", "none"},
        {R"({"event":"device","device_id":37})", "device 37"},
        {R"({"event":"device","device_id":0})", "device 0"},
        {R"({"event":"device","device_id":true})", "none"},
        {R"({"event":"device","device_id":3.5})", "none"},
        {R"({"event":"device"})", "none"},
        {R"({"event":"status"})", "none"},
        {R"({"event":"status","init":1})", "none"},
        {R"({"event":"end","verdict":""})", "none"},
        {R"({"event":"end"})", "none"},
        {R"({"event":7})", "none"},
    };
    // The line itself is printed on a failure, since the rows have no names of their own.
    for (const auto& c : cases)
        EXPECT_EQ(Told(QByteArrayView(c.line)), c.told) << c.line;
}

// Output arrives in arbitrary pieces, so Progress_Lines has to hold an unfinished line from one
// Take to the next and join it to what follows.
TEST(ProgressLines, WholeLinesWhateverPiecesTheyComeIn)
{
    // Holds one line ending in "\n", one ending in "\r\n", an empty line and a piece without an
    // end. Three lines are expected: the "\r" is removed, and the empty line comes out as an empty
    // entry.
    const QByteArray output = "INIT : OK\n{\"event\":\"device\",\"device_id\":\"3\"}\r\n\n{\"event\":\"end\"";
    // Every way of cutting the output in two gives the same lines; the last piece, without its
    // line end, is none.
    for (qsizetype cut = 0; cut <= output.size(); ++cut) {
        // A new object for each cut, because the unfinished last piece stays inside it and would
        // be joined to the next round's output.
        Progress_Lines lines;
        QList<QByteArray> got = lines.Take(output.first(cut));
        got += lines.Take(output.sliced(cut));
        EXPECT_EQ(got, (QList<QByteArray>{"INIT : OK", "{\"event\":\"device\",\"device_id\":\"3\"}", ""})) << cut;
    }
}

// A stream that never sends a line end must not grow the held piece without bound. The line is
// given up once it passes Longest_Line, and reading picks up again after its line end.
TEST(ProgressLines, AnOverlongLineIsDroppedAndTheNextOneKept)
{
    Progress_Lines lines;
    // At a third of the limit, two pieces are still within it. The third call adds two more, which
    // brings the line to about four thirds and past the limit.
    const QByteArray junk(Progress_Lines::Longest_Line / 3, 'x');
    EXPECT_TRUE(lines.Take(junk).isEmpty());
    EXPECT_TRUE(lines.Take(junk).isEmpty());
    EXPECT_TRUE(lines.Take(junk + junk).isEmpty());
    // This piece is the tail of the line already dropped. On its own it is short enough to pass,
    // so the reader must remember that it is still skipping; only "next" may come out.
    EXPECT_EQ(lines.Take(junk + "\nnext\n"), QList<QByteArray>{"next"});
}

Progress_Event Parsed(const char* line)
{
    // Calling value() on an empty result throws, so a line the parser refuses ends the test here
    // and not in a later, puzzling comparison.
    return Parse_Progress_Line(QByteArrayView(line)).value();
}

// Follows the run's data from the parser through Apply to the closing record, then checks that a
// second Started leaves none of it behind.
TEST(PortRun, ARunTellsItsProgressAndEndsWithItsRecord)
{
    Port_Run run;
    run.Seen(false);
    run.Started();
    EXPECT_EQ(run.Now(), Port_Run::State::Running);
    // -1 means that no share is known yet; 0 would claim that a transfer had begun.
    EXPECT_EQ(run.Percent(), -1);
    run.Apply(Parsed(R"({"event":"status","init":"OK","firmware":"Write in Progress...","project":"Waiting..."})"));
    run.Apply(Parsed(R"({"event":"device","device_id":"37"})"));
    run.Apply(Parsed(R"({"event":"progress","phase":"firmware","action":"write","done":4096,"total":16384})"));
    EXPECT_EQ(run.Phase() + " " + run.Action(), "firmware write");
    // The share is worked out from the line's two numbers: 4096 * 100 / 16384 = 25.
    EXPECT_EQ(run.Percent(), 25);
    EXPECT_EQ(run.Firmware(), "Write in Progress...");
    EXPECT_EQ(run.Device_Id(), "37");
    // Apply changes only the words a status line carries. A missing word is not an empty one, so
    // Init and Project stay as the first status line set them.
    run.Apply(Parsed(R"({"event":"status","firmware":"OK"})"));
    EXPECT_EQ(QStringList({run.Init(), run.Firmware(), run.Project()}), QStringList({"OK", "OK", "Waiting..."}));
    run.Apply(Parsed(R"({"event":"end","verdict":"OK","init":"OK","firmware":"OK","project":"OK"})"));
    // The end line said "OK", yet the verdict stays empty until Ended brings the record, so a run
    // can't show a result before it has one.
    EXPECT_TRUE(run.Verdict().isEmpty()) << "the record tells the verdict";

    History_Record record;
    // Verdict and project contradict the end line above, which proves that Ended takes its values
    // from the record and not from the lines.
    record.Verdict = "FAILED";
    record.Init = "OK";
    record.Firmware = "OK";
    record.Project = "Failed";
    record.Device_Id = "37";
    run.Ended(record);
    EXPECT_EQ(run.Now(), Port_Run::State::Ended);
    EXPECT_EQ(run.Verdict(), "FAILED");
    EXPECT_EQ(run.Project(), "Failed");
    // Lines that come after the end change nothing.
    run.Apply(Parsed(R"({"event":"device","device_id":"99"})"));
    EXPECT_EQ(run.Device_Id(), "37");

    // The next run starts clean.
    run.Started();
    EXPECT_TRUE(run.Verdict().isEmpty());
    EXPECT_TRUE(run.Device_Id().isEmpty());
    EXPECT_TRUE(run.Init().isEmpty());
    // The last transfer's 25 percent must go as well, or a new run would begin with a quarter of
    // its bar filled.
    EXPECT_EQ(run.Percent(), -1);
}

// The lines are the only source here for the words and the device, since the record brings
// neither. Ended may replace a value only where the record has one.
TEST(PortRun, ARecordWithoutStatusWordsKeepsWhatTheLinesTold)
{
    Port_Run run;
    run.Seen(false);
    run.Started();
    run.Apply(Parsed(R"({"event":"status","init":"OK","firmware":"Write in Progress...","project":"Waiting..."})"));
    // Stopping is a state of a run still going: Running() stays true, and Apply goes on taking
    // lines until Ended.
    run.Stopping();
    EXPECT_EQ(run.Now(), Port_Run::State::Stopping);
    EXPECT_TRUE(run.Running());
    run.Apply(Parsed(R"({"event":"device","device_id":"37"})"));
    History_Record record;
    record.Verdict = "UNKNOWN";
    // "-1" is the record's way to say that no device id was read, so the 37 from the device line
    // has to survive it.
    record.Device_Id = "-1";
    run.Ended(record);
    EXPECT_EQ(run.Firmware(), "Write in Progress...");
    EXPECT_EQ(run.Verdict(), "UNKNOWN");
    EXPECT_EQ(run.Device_Id(), "37") << "-1 says none was read";
}

// Tells two questions apart: whether a port should start by itself, which needs a fresh plug, and
// whether a start may be asked for, which needs only a port that is there and idle.
TEST(PortRun, PlugAndGoStartsOncePerPlug)
{
    History_Record ok;
    ok.Verdict = "OK";
    // A port there from the first look is not started by itself.
    Port_Run there;
    // The argument tells whether the port turned up after the first look. Once it was there with
    // false, a later true does not make it newly plugged.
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
    // The port was never reported gone, so the plug that started the last run is already spent and
    // a second automatic start must not follow.
    plugged.Seen(true);
    EXPECT_FALSE(plugged.Starts_When_Plugged()) << "the same device, never pulled";
    EXPECT_TRUE(plugged.May_Start()) << "a start asked for";
    plugged.Gone();
    EXPECT_FALSE(plugged.Starts_When_Plugged());
    EXPECT_FALSE(plugged.May_Start());
    // Gone in between is what makes this Seen(true) a new plug; the same call a few steps earlier
    // did not count.
    plugged.Seen(true);
    EXPECT_TRUE(plugged.Starts_When_Plugged()) << "pulled, and another plugged in";

    // Pulled while running: the run goes on to its end, and the next plug is fresh.
    Port_Run pulled;
    pulled.Seen(true);
    pulled.Started();
    pulled.Gone();
    // The port returns before its run has ended. Starting now would put two runs on one port, so
    // the plug waits for Ended.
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
        // Half done, so the transfer is plainly under way. The amounts play no part in the
        // expected texts, which differ by phase and action alone.
        event.Done = 128;
        event.Total = 256;
        return event;
    };
    // An interrupted write leaves its part unfinished, while an interrupted read leaves it written
    // but not compared. Each row pairs one such point with the number of its text.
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
    values.Texts = Built_In_Texts();
    // The full size is set here because pointers into this list are collected in the loop; adding
    // elements later could move them.
    QList<Port_Run> runs(std::size(cases));
    QList<QPair<QString, const Port_Run*>> running;
    QStringList expected{values.Texts[Text_Batch_Stop_Runs]};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Started without a Seen before it is enough here, since only the progress of the run
        // decides the text.
        runs[qsizetype(i)].Started();
        if (cases[i].event)
            runs[qsizetype(i)].Apply(*cases[i].event);
        EXPECT_EQ(Held_After_Stop(runs[qsizetype(i)]), cases[i].held) << i;
        running.append({QStringLiteral("ttyUSB%1").arg(i), &runs[qsizetype(i)]});
        expected.append(QStringLiteral("ttyUSB%1: ").arg(i) + values.Texts[cases[i].held]);
    }
    // Comparing the whole text also fixes the order of the ports, the "name: " in front of each
    // and the line breaks between them.
    EXPECT_EQ(Stop_Question(running), expected.join('\n'));
}

}  // namespace
