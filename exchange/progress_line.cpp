/*
 * Turns a progress event into one JSON line and such a line back into an event. Progress_Line
 * writes just the members that belong to the event's kind. Read_Progress_Line first reads the
 * object, then finds the kind by its event name, then fills the fields of that kind; the rest keep
 * their defaults. Missing values are treated by need: a start line gets empty texts and a pid of
 * 0, while device, progress and status lines without usable values are refused.
 */
#include "exchange/progress_line.h"

#include "exchange/json_object.h"
#include "exchange/run_words.h"

#include <charconv>
#include <cstdint>

namespace {

constexpr char Event_Key[] = "event";

std::string_view Event_Name(Progress_Kind kind)
{
    switch (kind) {
    case Progress_Kind::Start: return "start";
    case Progress_Kind::Status: return "status";
    case Progress_Kind::Device: return "device";
    case Progress_Kind::Progress: return "progress";
    case Progress_Kind::End: return "end";
    }
    return {};
}

// Compares against Event_Name, so that reading and writing share one spelling. A new kind must be
// added to this list too, or its lines are written but not read back.
std::optional<Progress_Kind> Kind_Named(std::string_view name)
{
    for (const Progress_Kind kind : {Progress_Kind::Start, Progress_Kind::Status, Progress_Kind::Device,
                                     Progress_Kind::Progress, Progress_Kind::End})
        if (Event_Name(kind) == name)
            return kind;
    return std::nullopt;
}

std::optional<std::string> Text_Of(const Json_Members& members, std::string_view key)
{
    const auto found = members.find(key);
    if (found == members.end() || found->second.Kind != Json_Member::Type::String)
        return std::nullopt;
    return found->second.Text;
}

// A missing key, a text, a fraction and a number beyond 2^53 all give nothing, so a caller cannot
// tell them apart.
std::optional<std::int64_t> Number_Of(const Json_Members& members, std::string_view key)
{
    const auto found = members.find(key);
    return found == members.end() ? std::nullopt : Whole_Number(found->second);
}

void Add_Words(Json_Object_Writer& writer, const Progress_Event& event)
{
    if (event.Init)
        writer.Add("init", *event.Init);
    if (event.Firmware)
        writer.Add("firmware", *event.Firmware);
    if (event.Project)
        writer.Add("project", *event.Project);
}

// Overwrites all three words, clearing those the line does not name, and tells whether at least
// one was found. A status line needs one; an end line is taken without any.
bool Read_Words(const Json_Members& members, Progress_Event* event)
{
    event->Init = Text_Of(members, "init");
    event->Firmware = Text_Of(members, "firmware");
    event->Project = Text_Of(members, "project");
    return event->Init || event->Firmware || event->Project;
}

// The device's identifier as the record writes it, a 32-bit number; the number's text is taken as
// well.
std::optional<std::int32_t> Device_Id_Of(const Json_Members& members)
{
    const std::optional<std::int64_t> number = Number_Of(members, "device_id");
    // A whole number outside 32 bits is refused here and never cut down: 4294967295 gives nothing,
    // not -1.
    if (number)
        return *number >= INT32_MIN && *number <= INT32_MAX ? std::optional(std::int32_t(*number)) : std::nullopt;
    const std::optional<std::string> text = Text_Of(members, "device_id");
    std::int32_t id = 0;
    if (!text)
        return std::nullopt;
    // The whole text must be the number: 12 and -12 pass, while an empty text, +12 and 12x are
    // refused.
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), id);
    if (error != std::errc() || end != text->data() + text->size())
        return std::nullopt;
    return id;
}

bool Known_Transfer(const Progress_Event& event)
{
    const bool phase = event.Phase == Progress_Phase::Firmware || event.Phase == Progress_Phase::Project;
    const bool action = event.Action == Progress_Action::Write || event.Action == Progress_Action::Read;
    return phase && action;
}

// A missing verdict becomes an empty text, matches no known word and so reads as FAILED, as does
// "ok" in small letters.
std::string Verdict_Of(const Json_Members& members)
{
    const std::string verdict = Text_Of(members, "verdict").value_or(std::string());
    const bool known = verdict == Verdict_Word::Ok || verdict == Verdict_Word::Failed || verdict == Verdict_Word::Interrupted;
    return known ? verdict : Verdict_Word::Failed;
}

}  // namespace

std::string Progress_Line(const Progress_Event& event)
{
    Json_Object_Writer writer;
    // The event name comes first because the writer keeps the order of its Add calls.
    writer.Add(Event_Key, Event_Name(event.Kind));
    switch (event.Kind) {
    case Progress_Kind::Start:
        writer.Add("port", event.Port).Add("operations", event.Operations).Add("pid", event.Pid);
        break;
    case Progress_Kind::Status: Add_Words(writer, event); break;
    case Progress_Kind::Device: writer.Add("device_id", event.Device_Id); break;
    case Progress_Kind::Progress:
        writer.Add("phase", event.Phase).Add("action", event.Action).Add("done", event.Done).Add("total", event.Total);
        break;
    case Progress_Kind::End:
        writer.Add("verdict", event.Verdict);
        Add_Words(writer, event);
        break;
    }
    return writer.Line();
}

std::optional<Progress_Event> Read_Progress_Line(std::string_view line)
{
    const std::optional<Json_Members> members = Read_Json_Object(line);
    if (!members)
        return std::nullopt;
    const std::optional<std::string> name = Text_Of(*members, Event_Key);
    const std::optional<Progress_Kind> kind = name ? Kind_Named(*name) : std::nullopt;
    if (!kind)
        return std::nullopt;
    Progress_Event event;
    event.Kind = *kind;
    switch (*kind) {
    case Progress_Kind::Start:
        event.Port = Text_Of(*members, "port").value_or(std::string());
        event.Operations = Text_Of(*members, "operations").value_or(std::string());
        event.Pid = Number_Of(*members, "pid").value_or(0);
        return event;
    case Progress_Kind::Status:
        return Read_Words(*members, &event) ? std::optional(event) : std::nullopt;
    case Progress_Kind::Device: {
        const std::optional<std::int32_t> id = Device_Id_Of(*members);
        if (!id)
            return std::nullopt;
        event.Device_Id = *id;
        return event;
    }
    case Progress_Kind::Progress: {
        event.Phase = Text_Of(*members, "phase").value_or(std::string());
        event.Action = Text_Of(*members, "action").value_or(std::string());
        const std::optional<std::int64_t> done = Number_Of(*members, "done"), total = Number_Of(*members, "total");
        // Done may equal total, but 50 of 40 and 0 of 0 are refused. Whoever takes the event may
        // therefore divide by Total.
        if (!Known_Transfer(event) || !done || !total || *done < 0 || *total <= 0 || *done > *total)
            return std::nullopt;
        event.Done = *done;
        event.Total = *total;
        return event;
    }
    case Progress_Kind::End:
        event.Verdict = Verdict_Of(*members);
        Read_Words(*members, &event);
        return event;
    }
    return std::nullopt;
}
