// What serupdate-batch prints of one port's progress lines.

#include "batch/port_follower.h"

#include <gtest/gtest.h>

namespace {

// One follower takes a whole run in order, since what it prints depends on what it has already
// taken. Of 1000 bytes, 0 gives 0 %, 50 is 5 % and still in the first tenth, so silent, 120 enters
// the next tenth and prints 12 %, 199 is 19 % and silent again, and 1000 prints 100 %. The change
// from write to read starts the count afresh, so its 0 % is printed too.
TEST(PortFollower, PrintsEachChangeLedByThePortAndProgressByTenths)
{
    Port_Follower follower("/dev/ttyUSB3");
    QStringList printed;
    // The order matters: the last status comes after the end line, so its "Error" must show
    // neither in the printed lines nor in the summary. Text that is not JSON, JSON that is not an
    // object and an unknown event each add nothing and leave the run going.
    const char* lines[] = {
        "INIT : Waiting...",  // a status line of serupdate's own: passed over
        R"({"event":"start","port":"/dev/ttyUSB3","operations":"FW NO NO NO","pid":77})",
        R"({"event":"status","init":"OK","firmware":"Write in Progress...","project":"Not Used"})",
        R"({"event":"device","device_id":37})",
        R"({"event":"progress","phase":"firmware","action":"write","done":0,"total":1000})",
        R"({"event":"progress","phase":"firmware","action":"write","done":50,"total":1000})",
        R"({"event":"progress","phase":"firmware","action":"write","done":120,"total":1000})",
        R"({"event":"progress","phase":"firmware","action":"write","done":199,"total":1000})",
        R"({"event":"progress","phase":"firmware","action":"write","done":1000,"total":1000})",
        R"({"event":"progress","phase":"firmware","action":"read","done":0,"total":1000})",
        R"({"event":"later","what":"an event it does not know"})",
        R"(["not", "an object"])",
        R"({"event":"end","verdict":"OK","init":"OK","firmware":"OK","project":"Not Used"})",
        R"({"event":"status","init":"OK","firmware":"Error","project":"Not Used"})",
    };
    for (const char* line : lines)
        printed += follower.Take(line);
    EXPECT_EQ(printed, QStringList({
                           "/dev/ttyUSB3: started, serupdate 77, FW NO NO NO",
                           "/dev/ttyUSB3: INIT : OK | FIRMWARE : Write in Progress... | PROJECT : Not Used",
                           "/dev/ttyUSB3: device 37",
                           "/dev/ttyUSB3: firmware write 0 %",
                           "/dev/ttyUSB3: firmware write 12 %",
                           "/dev/ttyUSB3: firmware write 100 %",
                           "/dev/ttyUSB3: firmware read 0 %",
                           "/dev/ttyUSB3: ended OK",
                       }));
    EXPECT_TRUE(follower.Ok());
    // The end line has already closed the run, so the process's own ending adds no second verdict.
    EXPECT_EQ(follower.Updater_Ended("serupdate ended with status 0"), QStringList()) << "its end was told";
    // The end line carries states as well: FIRMWARE is OK here although the last status printed
    // was still "Write in Progress...".
    EXPECT_EQ(follower.Summary("r/ttyUSB3.json"),
              "/dev/ttyUSB3: OK, INIT : OK | FIRMWARE : OK | PROJECT : Not Used, device 37, record r/ttyUSB3.json");
}

TEST(PortFollower, AnUpdaterThatEndsWithoutItsEndLineHasFailed)
{
    Port_Follower follower("/dev/pts/4");
    // What this prints is not checked; the line only gives the follower states for the summary
    // below to show.
    follower.Take(R"({"event":"status","init":"OK","firmware":"Write in Progress...","project":"Waiting..."})");
    // With no end line taken, the process's ending closes the run as failed, and the text passed
    // in becomes the reason after the colon.
    EXPECT_EQ(follower.Updater_Ended("serupdate ended abnormally"),
              QStringList({"/dev/pts/4: ended FAILED: serupdate ended abnormally"}));
    EXPECT_FALSE(follower.Ok());
    EXPECT_TRUE(follower.Summary("x.json").startsWith("/dev/pts/4: FAILED, INIT : OK"));
    // A late OK verdict must not turn a port already reported as failed into a good one.
    EXPECT_EQ(follower.Take(R"({"event":"end","verdict":"OK","init":"OK","firmware":"OK","project":"OK"})"),
              QStringList())
        << "nothing is taken after the end";
    EXPECT_FALSE(follower.Ok());
}

// The lines are read by the rules every follower of serupdate shares: a run is OK only when its end
// line says so, counts that do not add up are no progress, and what a line says is printed escaped.
TEST(PortFollower, ReadsEveryLineByTheSharedRules)
{
    // A missing verdict or one in lower case still ends the run, as failed, whereas a repeated key
    // voids the whole line, so nothing is printed. A status that names only some states leaves the
    // others as they were.
    const struct {
        std::vector<const char*> lines;
        QStringList printed;
        bool ok;
    } cases[] = {
        {{R"({"event":"end","init":"OK","firmware":"OK","project":"OK"})"}, {"p: ended FAILED"}, false},
        {{R"({"event":"end","verdict":"ok"})"}, {"p: ended FAILED"}, false},
        {{R"({"event":"end","verdict":"OK","verdict":"OK"})"}, {}, false},
        {{R"({"event":"progress","phase":"firmware","action":"write","done":1100,"total":1000})",
          R"({"event":"progress","phase":"firmware","action":"write","done":0,"total":0})"},
         {},
         false},
        {{R"({"event":"device","device_id":"37"})"}, {"p: device 37"}, false},
        {{R"({"event":"status","init":"OK","firmware":"Write in Progress...","project":"Waiting..."})",
          R"({"event":"status","firmware":"\u001b[2JOK\nX"})"},
         {"p: INIT : OK | FIRMWARE : Write in Progress... | PROJECT : Waiting...",
          "p: INIT : OK | FIRMWARE : \\u001b[2JOK\\nX | PROJECT : Waiting..."},
         false},
        {{R"({"event":"start","operations":"FW\u0007","pid":5})", R"({"event":"end","verdict":"OK"})"},
         {"p: started, serupdate 5, FW\\u0007", "p: ended OK"},
         true},
    };
    for (const auto& c : cases) {
        // Each case needs its own follower, because states carry over and nothing is taken after
        // an end.
        Port_Follower follower("p");
        QStringList printed;
        for (const char* line : c.lines)
            printed += follower.Take(line);
        EXPECT_EQ(printed, c.printed) << c.lines.front();
        EXPECT_EQ(follower.Ok(), c.ok) << c.lines.front();
    }
}

// A port's name is printed so that no character of it acts on the terminal or splits the line:
// controls as JSON escapes them, DEL, C1 controls and format characters as \uHHHH; quotes stand.
TEST(PortFollower, ThePortIsPrintedEscaped)
{
    // A backslash is doubled, so a name holding a real line break cannot look the same as one
    // holding a backslash and an n. Printable letters beyond ASCII stay as they are.
    const struct {
        QString port;
        QString shown;
    } cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/tmp/a\nb", "/tmp/a\\nb"},
        {"/tmp/\x1B[2J", "/tmp/\\u001b[2J"},
        {"/tmp/\"q\"\\", "/tmp/\"q\"\\\\"},
        {QString::fromUtf8("/tmp/\u202Eevil"), "/tmp/\\u202eevil"},
        {QString::fromUtf8("/tmp/\u009B1m\u007F"), "/tmp/\\u009b1m\\u007f"},
        {QString::fromUtf8("/tmp/Gr\u00FC\u00DFe"), QString::fromUtf8("/tmp/Gr\u00FC\u00DFe")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port.toStdString());
        Port_Follower follower(c.port);
        // The port "x" inside the event is not what gets printed; the name given to the
        // constructor leads the line.
        EXPECT_EQ(follower.Take(R"({"event":"start","port":"x","operations":"FW NO NO NO","pid":7})"),
                  QStringList{c.shown + ": started, serupdate 7, FW NO NO NO"});
        // The name is passed as the record path too, which shows that the path is escaped alike.
        // With no status or device taken, the summary leaves those parts out, and a run without an
        // end line counts as FAILED.
        EXPECT_EQ(follower.Summary(c.port), c.shown + ": FAILED, record " + c.shown);
    }
}

}  // namespace
