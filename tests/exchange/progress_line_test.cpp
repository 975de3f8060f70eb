// The progress lines as serupdate writes them and as every program that follows it reads them.

#include "exchange/output_lines.h"
#include "exchange/progress_line.h"

#include <gtest/gtest.h>

namespace {

// What a read line comes to, written out for comparison; "none" for a line passed over.
std::string Told(std::string_view line)
{
    // A line passed over comes back as an empty optional and ends here, before any field is read.
    // For the rest, the Kind picks which fields go into the text, so a field that does not belong
    // to that kind is not compared.
    const std::optional<Progress_Event> event = Read_Progress_Line(line);
    if (!event)
        return "none";
    // A text that was absent prints as "-", while one present but empty would print as nothing. So
    // {"event":"status","firmware":"OK"} gives "status -|OK|-" and the two cases stay apart.
    const auto word = [](const std::optional<std::string>& w) { return w ? *w : std::string("-"); };
    switch (event->Kind) {
    // Port and Operations are plain strings and print as nothing when the line lacks them:
    // {"event":"start"} gives "start", three spaces and the 0 of the pid.
    case Progress_Kind::Start:
        return "start " + event->Port + " " + event->Operations + " " + std::to_string(event->Pid);
    case Progress_Kind::Status: return "status " + word(event->Init) + "|" + word(event->Firmware) + "|" + word(event->Project);
    case Progress_Kind::Device: return "device " + std::to_string(event->Device_Id);
    // Done and Total are printed as plain integers, so a total written as 3e2 must have been read
    // as 300 to match "0/300".
    case Progress_Kind::Progress:
        return "progress " + event->Phase + " " + event->Action + " " + std::to_string(event->Done) + "/"
               + std::to_string(event->Total);
    // The verdict is what the reader made of it, not the text of the line: "ok", an empty text,
    // the number 1 and a missing key are all expected here as FAILED.
    case Progress_Kind::End:
        return "end " + event->Verdict + " " + word(event->Init) + "|" + word(event->Firmware) + "|" + word(event->Project);
    }
    // Reached when Kind holds none of the values above. No expected text in the table is "?", so
    // such an event fails its comparison.
    return "?";
}

// Each row pairs one raw line with the text Told must make of it. A new event or key needs rows
// for its good form, its missing form and its out-of-range form.
TEST(ProgressLine, EachEventAndEveryLineThatIsNone)
{
    const struct {
        const char* line;
        const char* told;
    } cases[] = {
        {R"({"event":"start","port":"/dev/ttyUSB0","operations":"FW FR PW PR","pid":1234})",
         "start /dev/ttyUSB0 FW FR PW PR 1234"},
        {R"({"event":"start"})", "start   0"},
        {R"({"event":"status","init":"OK","firmware":"Write in Progress...","project":"Waiting..."})",
         "status OK|Write in Progress...|Waiting..."},
        {R"({"event":"status","firmware":"OK"})", "status -|OK|-"},
        {R"({"event":"status","firmware":"Gr\u00fc\u00dfe \ud83d\ude00 \"q\" \\ \/"})",
         "status -|Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80 \"q\" \\ /|-"},
        {R"({"event":"device","device_id":"37"})", "device 37"},
        {R"({"event":"device","device_id":37})", "device 37"},
        {R"({"event":"device","device_id":0})", "device 0"},
        {R"({"event":"device","device_id":-1})", "device -1"},
        {R"({"event":"device","device_id":"-2147483648"})", "device -2147483648"},
        {R"({"event":"device","device_id":2147483647})", "device 2147483647"},
        {R"({"event":"progress","phase":"firmware","action":"write","done":4096,"total":16384})",
         "progress firmware write 4096/16384"},
        {R"({"event":"progress","phase":"project","action":"read","done":300,"total":300})", "progress project read 300/300"},
        {R"({"event":"progress","phase":"project","action":"read","done":0,"total":3e2})", "progress project read 0/300"},
        {R"({"event":"end","verdict":"OK","init":"OK","firmware":"OK","project":"Not Run"})", "end OK OK|OK|Not Run"},
        {R"(  {"event":"end","verdict":"INTERRUPTED"}  )", "end INTERRUPTED -|-|-"},
        // An end that does not say OK is no OK.
        {R"({"event":"end"})", "end FAILED -|-|-"},
        {R"({"event":"end","verdict":""})", "end FAILED -|-|-"},
        {R"({"event":"end","verdict":"ok","init":"OK"})", "end FAILED OK|-|-"},
        {R"({"event":"end","verdict":1})", "end FAILED -|-|-"},
        // Keys not known are passed over; so are events not known.
        {R"({"event":"device","device_id":"5","serial":"X","extra":{"a":[1,2,{"b":null}],"c":true}})", "device 5"},
        {R"({"event":"erase","phase":"firmware"})", "none"},
        {R"({"event":"END","verdict":"OK"})", "none"},
        {R"({"verdict":"OK"})", "none"},
        {R"({"event":7})", "none"},
        // The printed status lines share the output, and anything else may come.
        {"INIT : OK", "none"},
        {"FIRMWARE : Write in Progress...", "none"},
        {"", "none"},
        {"\x01\xff\xfe garbage", "none"},
        {"[1,2,3]", "none"},
        {R"("event")", "none"},
        {"{", "none"},
        {"{}", "none"},
        // Cut off in the middle, run together, or not JSON after all.
        {R"({"event":"progress","phase":"firmware","action":"write","done":40)", "none"},
        {R"({"event":"device","device_id":"1"}{"event":"device","device_id":"2"})", "none"},
        {R"({"event":"device","device_id":1,})", "none"},
        {R"({'event':'device','device_id':1})", "none"},
        {"{\"event\":\"status\",\"init\":\"O\nK\"}", "none"},
        {R"({"event":"status","init":"\x"})", "none"},
        {R"({"event":"status","init":"\ud83d"})", "none"},
        // A name's byte that is not UTF-8 comes back as that byte; only such bytes are written so.
        {R"({"event":"start","port":"/dev/port-\udcff\udc80","pid":1})", "start /dev/port-\xFF\x80  1"},
        {R"({"event":"status","init":"\udc41"})", "none"},
        {R"({"event":"status","init":"\udcff\udc00"})", "none"},
        // JSON is UTF-8: a line that is not is none.
        {"{\"event\":\"status\",\"init\":\"\xF2OK\"}", "none"},
        {"{\"event\":\"end\",\"verdict\":\"OK\",\"firmwa\xF2" "e\":\"OK\"}", "none"},
        {"{\"event\":\"status\",\"init\":\"\xC0\xAF\"}", "none"},
        {"{\"event\":\"status\",\"init\":\"\xED\xA0\x80\"}", "none"},
        {"{\"event\":\"status\",\"init\":\"\xF4\x90\x80\x80\"}", "none"},
        {"{\"event\":\"status\",\"init\":\"\xE2\x82\"}", "none"},
        {"{\"event\":\"status\",\"init\":\"\xE2\x82\xAC\xF0\x9F\x98\x80\"}", "status \xE2\x82\xAC\xF0\x9F\x98\x80|-|-"},
        {R"({"event":"device","device_id":01})", "none"},
        {R"({"event":"device","device_id":1e999})", "none"},
        {R"({"event":"device","device_id":1,"x":[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]})", "none"},
        // One key twice: which would count cannot be told.
        {R"({"event":"end","verdict":"FAILED","verdict":"OK"})", "none"},
        // Values that do not make sense.
        {R"({"event":"progress","phase":"firmware","action":"write","done":5,"total":4})", "none"},
        {R"({"event":"progress","phase":"firmware","action":"write","done":-1,"total":4})", "none"},
        {R"({"event":"progress","phase":"firmware","action":"write","done":1.5,"total":4})", "none"},
        {R"({"event":"progress","phase":"firmware","action":"write","done":"1","total":4})", "none"},
        {R"({"event":"progress","phase":"firmware","action":"write","done":0,"total":0})", "none"},
        {R"({"event":"progress","phase":"firmware","action":"write","done":1,"total":1e300})", "none"},
        {R"({"event":"progress","phase":"boot","action":"write","done":1,"total":4})", "none"},
        {R"({"event":"progress","phase":"firmware","action":"erase","done":1,"total":4})", "none"},
        {R"({"event":"progress","phase":"firmware","action":"write","total":4})", "none"},
        {R"({"event":"device","device_id":true})", "none"},
        {R"({"event":"device","device_id":3.5})", "none"},
        {R"({"event":"device","device_id":"37a"})", "none"},
        {R"({"event":"device","device_id":" 37"})", "none"},
        {R"({"event":"device","device_id":""})", "none"},
        {R"({"event":"device","device_id":2147483648})", "none"},
        {R"({"event":"device","device_id":"701560741952603932"})", "none"},
        {R"({"event":"device"})", "none"},
        {R"({"event":"status"})", "none"},
        {R"({"event":"status","init":1})", "none"},
    };
    // The table has no row names, so the raw line is printed with a failure to tell which row it
    // was.
    for (const auto& c : cases)
        EXPECT_EQ(Told(c.line), c.told) << c.line;
}

// What serupdate writes is one object a line with its event first, and reads back as it was meant,
// whatever its texts hold.
TEST(ProgressLine, EveryLineWrittenReadsBackAsItsEvent)
{
    // Kept under its own name because its exact text is checked again at the end of the test.
    const Progress_Event progress{
        .Kind = Progress_Kind::Progress, .Phase = "project", .Action = "read", .Done = 150, .Total = 300};
    // The start event must stay first, as events[0] is looked at below. Its port holds a quote, a
    // backslash, a line feed, an escape character, a DEL, a valid two-byte character, and then FF
    // and a lone C3, neither of which is valid UTF-8 there. Fields left out keep their defaults,
    // and the reader has to leave the same defaults for the comparison of whole events to hold.
    const std::vector<Progress_Event> events{
        {.Kind = Progress_Kind::Start,
         .Port = "/tmp/a \"b\"\\\n\x1b[2J\x7f\xC3\xBC\xFF\xC3",
         .Operations = "FW FR PW PR",
         .Pid = 1234},
        {.Kind = Progress_Kind::Status, .Init = "OK", .Firmware = "Write in Progress...", .Project = "Waiting..."},
        {.Kind = Progress_Kind::Status, .Firmware = "OK"},
        {.Kind = Progress_Kind::Device, .Device_Id = 88},
        progress,
        {.Kind = Progress_Kind::End, .Init = "OK", .Firmware = "Interrupted", .Project = "Not Run", .Verdict = "INTERRUPTED"},
    };
    for (const Progress_Event& event : events) {
        const std::string line = Progress_Line(event);
        SCOPED_TRACE(line);
        EXPECT_TRUE(line.starts_with("{\"event\":\""));
        // This stops the test when it fails, because the comparison below cuts off the last
        // character on the understanding that it is the line end.
        ASSERT_TRUE(line.ends_with("}\n"));
        // The first line feed found is also the last character, so the one inside the port name
        // must have been escaped; a raw one would split the event into two lines for whoever reads
        // it.
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << "a control character is escaped";
        // The reader takes a line without its line end. An empty optional equals no event, so a
        // line that is refused fails here too.
        EXPECT_EQ(Read_Progress_Line(std::string_view(line).substr(0, line.size() - 1)), event);
    }
    EXPECT_NE(Progress_Line(events[0]).find("\xC3\xBC\\udcff\\udcc3\""), std::string::npos)
        << "valid UTF-8 as it is, each other byte of a path as \\udcXX";
    // Pins the order of the keys, the absence of spaces and the absence of keys that belong to
    // other events, none of which the round trip above would notice.
    EXPECT_EQ(Progress_Line(progress), R"({"event":"progress","phase":"project","action":"read","done":150,"total":300})" "\n");
}

TEST(OutputLines, WholeLinesWhateverPiecesTheyComeIn)
{
    // Three lines have their line end: a plain one, one ending in CR LF whose CR must go, and an
    // empty one that still counts as a line. The fourth is unfinished.
    const std::string output = "INIT : OK\n{\"event\":\"device\",\"device_id\":\"3\"}\r\n\n{\"event\":\"end\"";
    // Every way of cutting the output in two gives the same lines; the last piece, without its
    // line end, is none.
    for (std::size_t cut = 0; cut <= output.size(); ++cut) {
        // A new object for each cut, since the unfinished tail of one round would otherwise be put
        // before the first line of the next.
        Output_Lines lines;
        // Cuts 0 and output.size() make one of the two pieces empty, which must change nothing.
        // One cut also falls between the CR and the LF, so the CR has to be dropped even when its
        // LF comes in a later call.
        std::vector<std::string> got = lines.Take(std::string_view(output).substr(0, cut));
        for (std::string& line : lines.Take(std::string_view(output).substr(cut)))
            got.push_back(std::move(line));
        EXPECT_EQ(got, (std::vector<std::string>{"INIT : OK", "{\"event\":\"device\",\"device_id\":\"3\"}", ""})) << cut;
    }
}

TEST(OutputLines, AnOverlongLineIsDroppedAndTheNextOneKept)
{
    // One object serves the whole test: each call starts from what the calls before it left
    // behind.
    Output_Lines lines;
    // Two such pieces stay within the limit and four exceed it, at about four thirds of
    // Longest_Line, so the line becomes too long across calls and not within one piece.
    const std::string junk(Output_Lines::Longest_Line / 3, 'x');
    EXPECT_TRUE(lines.Take(junk).empty());
    EXPECT_TRUE(lines.Take(junk).empty());
    EXPECT_TRUE(lines.Take(junk + junk).empty());
    // The fifth piece still belongs to the overlong line. Its line end finishes the dropping, and
    // "next" must come out alone, without any leftover x in front.
    EXPECT_EQ(lines.Take(junk + "\nnext\n"), std::vector<std::string>{"next"});

    // The longest line kept is whole; one byte more and it is gone.
    const std::string longest(Output_Lines::Longest_Line, 'y');
    // The line end does not count towards the limit. That this line comes out whole also shows
    // that the dropped one left nothing in the buffer.
    EXPECT_EQ(lines.Take(longest + "\n"), std::vector<std::string>{longest});
    // With Longest_Line + 1 characters the line goes, although it arrives complete in a single
    // call together with its line end.
    EXPECT_EQ(lines.Take(longest + "y\nlast\n"), std::vector<std::string>{"last"});
}

}  // namespace
