#include "control.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Parse_Number(const std::string& text, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 0);
    return errno == 0 && *end == '\0';
}

bool Parse_Memory(const std::string& text, int& selector)
{
    if (text == "program" || text == "0")
        selector = 0;
    else if (text == "external" || text == "1")
        selector = 1;
    else
        return false;
    return true;
}

bool Parse_Switch(const std::string& text, bool& on)
{
    on = text == "on";
    return on || text == "off";
}

}  // namespace

Sim_Device::~Sim_Device()
{
    RemoveLink();
}

std::string Sim_Device::Command(const std::string& line)
{
    std::istringstream in(line);
    std::string verb, a, b, c, d;
    in >> verb >> a >> b >> c >> d;
    long n = 0, m = 0, k = 0, skip = 0;
    int selector = 0;
    bool on = false;
    std::string problem;

    if (verb == "ping") {
    } else if (verb == "id" && Parse_Number(a, n)) {
        Memory.SetIdentifier(static_cast<uint32_t>(n));
    } else if (verb == "delay" && Parse_Number(a, n) && n >= 0) {
        DelayMs = static_cast<int>(n);
    } else if (verb == "pace" && Parse_Switch(a, on)) {
        Line.SetPaced(on);
    } else if (verb == "silent" && Parse_Switch(a, on)) {
        Faults.Silent = on;
    } else if (verb == "load" && Parse_Memory(a, selector) && Parse_Number(b, n) && !c.empty()) {
        problem = Memory.Load(selector, static_cast<uint32_t>(n), c);
    } else if (verb == "dump" && Parse_Memory(a, selector) && Parse_Number(b, n) && Parse_Number(c, m) && m >= 0
               && !d.empty()) {
        problem = Memory.Dump(selector, static_cast<uint32_t>(n), static_cast<uint32_t>(m), d);
    } else if (verb == "erase" && Parse_Memory(a, selector)) {
        Memory.Erase(selector);
    } else if (verb == "lose-rate" && Parse_Number(a, n) && n >= 0 && n <= 10000 && (b.empty() || Parse_Number(b, k))) {
        Faults.LoseAtRandom(static_cast<int>(n), static_cast<unsigned>(k));
    } else if (verb == "fault" && a == "clear") {
        Faults.Clear();
    } else if (verb == "fault" && (b.empty() || Parse_Number(b, n)) && (c.empty() || Parse_Number(c, k))
               && (d.empty() || Parse_Number(d, skip))) {
        if (!Faults.Arm(a, b.empty() ? 1 : static_cast<int>(n), static_cast<int>(k), static_cast<int>(skip)))
            problem = "unknown fault " + a;
    } else if (verb == "log" && !a.empty()) {
        if (!Loader.StartLog(a))
            problem = "cannot write " + a;
    } else if (verb == "link" && !a.empty()) {
        problem = PlaceLink(a);
    } else if (verb == "vanish") {
        Line.Vanish();
        RemoveLink();
    } else if (verb == "stats") {
        const Boot_Loader::Counts& count = Loader.Counted();
        return "ok requests " + std::to_string(count.Requests) + " writes " + std::to_string(count.Writes) + " reads "
            + std::to_string(count.Reads) + " erases " + std::to_string(count.Erases) + " refused "
            + std::to_string(count.Refused);
    } else if (verb == "quit") {
        Running = false;
    } else {
        return "error unknown command: " + line;
    }
    return problem.empty() ? "ok" : "error " + problem;
}

void Sim_Device::Serve(const Serial_Line::Frame& frame)
{
    bool corruptWrite = frame.Text.size() >= 10 && frame.Text.compare(8, 2, "02") == 0 && Faults.TakeCorruptWrite();
    Boot_Loader::Answer answer = Loader.Handle(frame.Text, corruptWrite);
    Fault_Set::Plan plan = Faults.Shape(answer.Bytes, answer.IsData);
    // One request at a time: the device takes its own time (and a late answer's extra time) from
    // the moment the request is complete or its previous answer has left, whichever is later.
    for (const Fault_Set::Piece& piece : plan.Pieces) {
        const std::chrono::milliseconds gap(piece.GapBeforeMs);
        if (&piece == &plan.Pieces.front()) {
            const std::chrono::milliseconds busy = std::chrono::milliseconds(DelayMs) + gap;
            Line.Send(piece.Bytes, frame.Complete + busy, busy);
        } else {
            Line.Send(piece.Bytes, frame.Complete, gap);
        }
    }
    if (plan.Endless)
        Line.SendFillerForever();
}

std::string Sim_Device::PlaceLink(const std::string& path)
{
    RemoveLink();
    struct stat info{};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        ::unlink(path.c_str());
    if (::symlink(Line.Path().c_str(), path.c_str()) != 0)
        return "cannot place link " + path;
    LinkPath = path;
    return {};
}

void Sim_Device::RemoveLink()
{
    if (!LinkPath.empty())
        ::unlink(LinkPath.c_str());
    LinkPath.clear();
}
