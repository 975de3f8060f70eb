/*
 * Runs the simulated device: text commands change its settings, faults and memories, and bytes
 * arriving on the line become requests that are answered at computed times. Arrivals pass through
 * the intake, which yields a request once it is complete; the boot loader then carries it out, the
 * fault set shapes the answer, and the line is given each piece with its sending time. FreeAt ties
 * requests together: it is when the last answer or banner has left, and the next answer is timed
 * from it. The intake is told the same moment, so that it can judge bytes arriving meanwhile.
 */
#include "control.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Accepts the whole text or nothing. Base 0 lets addresses be typed as 0x4000, and it also reads a
// leading zero as octal, so 010 is 8.
bool Parse_Number(const std::string& text, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise be taken
    // for one of its own.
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

// The banner as typed: \r, \n and \\ stand for a carriage return, a line feed and a backslash.
std::string Unescaped(const std::string& text)
{
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept; before any other
        // character it is dropped, so \q gives q.
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        const char next = text[++i];
        bytes += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
    }
    return bytes;
}

}  // namespace

Sim_Device::~Sim_Device()
{
    RemoveLink();
}

// Splits the line into a verb and up to four words, then takes the first branch whose verb and
// arguments both fit. The conditions write only to local variables, so a bad argument changes
// nothing in the device and ends in the "unknown command" answer, even for a known verb.
std::string Sim_Device::Command(const std::string& line)
{
    std::istringstream in(line);
    std::string verb, a, b, c, d;
    in >> verb >> a >> b >> c >> d;
    long n = 0, m = 0, k = 0, skip = 0;
    int selector = 0;
    bool on = false;
    Strictness strict = Strictness::Off;
    Busy_Mode busy = Busy_Mode::Queue;
    Ack_End end = Ack_End::Cr;
    std::string problem;

    // Nothing to do: the empty problem text at the end gives "ok".
    if (verb == "ping") {
    } else if (verb == "id" && Parse_Number(a, n)) {
        Memory.SetIdentifier(static_cast<uint32_t>(n));
    } else if ((verb == "delay" || verb == "delay-data" || verb == "delay-ack") && Parse_Number(a, n) && n >= 0) {
        // Plain "delay" passes both tests and sets both times; the other two verbs set one each.
        // Milliseconds become microseconds, so 5 is stored as 5000.
        if (verb != "delay-ack")
            Behaviour.DataUs = n * 1000;
        if (verb != "delay-data")
            Behaviour.AckUs = n * 1000;
    } else if (verb == "strict" && Parse_Strictness(a, strict)) {
        // The loader acts on its own copy of the setting, so both must be changed together; the
        // same holds for the busy mode, the answer's end and slow pages.
        Behaviour.Strict = strict;
        Loader.SetStrict(strict);
    } else if (verb == "busy" && Parse_Busy_Mode(a, busy)) {
        Behaviour.Busy = busy;
        Intake.SetBusyMode(busy);
    } else if (verb == "ack-end" && Parse_Ack_End(a, end)) {
        Behaviour.AckEnd = end;
        Loader.SetAckEnd(end);
    } else if (verb == "flash-deaf" && Parse_Number(a, n) && n >= 0) {
        Behaviour.FlashDeafUs = n * 1000;
    } else if (verb == "adapter" && a == "none") {
        Line.SetAdapter(std::nullopt);
    } else if (verb == "adapter" && a == "ftdi" && (b.empty() || (Parse_Number(b, n) && n > 0 && n <= 255))) {
        // The third word, if given, names the file the timer is read from; the number then holds
        // only until that file yields a positive one.
        Line.SetAdapter(Adapter_Packets(std::chrono::milliseconds(b.empty() ? 16 : n), c));
    } else if (verb == "slow-page" && Parse_Number(a, n) && n >= 0 && (b.empty() || (Parse_Number(b, m) && m > 0))) {
        Behaviour.SlowPageUs = n * 1000;
        Behaviour.PageBytes = b.empty() ? 1024 : static_cast<uint32_t>(m);
        Loader.SetSlowPages(Behaviour.SlowPageUs, Behaviour.PageBytes);
    } else if (verb == "banner") {
        // Cut from the raw line after "banner " and not from the split words, so that spaces
        // inside the banner survive. Without text the banner becomes empty and a reset sends none.
        Behaviour.Banner = Unescaped(line.size() > 7 ? line.substr(7) : std::string());
    } else if (verb == "reset" && (a.empty() || (Parse_Number(a, n) && n >= 0))) {
        Reset(Clock::now(), a.empty() ? Fault_Set::DefaultResetMs() : static_cast<int>(n));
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
        Loader.Blank(selector);
    } else if (verb == "lose-rate" && Parse_Number(a, n) && n >= 0 && n <= 10000 && (b.empty() || Parse_Number(b, k))) {
        Faults.LoseAtRandom(static_cast<int>(n), static_cast<unsigned>(k));
    } else if (verb == "fault" && a == "clear") {
        // Must stand before the general fault branch, which would take "clear" for the name of a
        // fault.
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
        // Only lowers the flag; this command is still answered with "ok".
        Running = false;
    } else {
        return "error unknown command: " + line;
    }
    return problem.empty() ? "ok" : "error " + problem;
}

void Sim_Device::Take(const std::vector<Serial_Line::Arrival>& arrivals)
{
    // Each request is served as it completes, so that the bytes after it meet the device busy
    // with it, or not, by their own arrival times.
    for (const Serial_Line::Arrival& arrival : arrivals)
        if (std::optional<Request_Intake::Request> request = Intake.Take(arrival.Byte, Tick(arrival.At)))
            Serve(*request);
}

// Armed faults come first: a reset or quiet fault uses up the request before the loader sees it,
// so it is neither counted nor carried out. Otherwise the loader's answer is shaped into pieces
// and each is queued with its own time.
void Sim_Device::Serve(const Request_Intake::Request& request)
{
    using std::chrono::milliseconds;
    // An endless answer's filler lasts until the next request is served.
    Line.StopFiller();
    const Clock::time_point complete = Epoch + std::chrono::nanoseconds(request.Complete);
    // A negative number means that no such fault is due.
    if (int wait = Faults.TakeReset(); wait >= 0)
        return Reset(complete, wait);
    if (int quiet = Faults.TakeQuiet(); quiet >= 0) {
        // The quiet time starts when the previous answer has left, if that is later than the
        // request.
        Intake.DeafUntil(Tick(std::max(complete, FreeAt) + milliseconds(quiet)));
        return;
    }
    // Characters 8 and 9 of the head hold the command; the fault is asked for only when they say
    // write, so a read cannot take it.
    const bool corruptWrite = request.Text.size() >= 10 && request.Text.compare(8, 2, "02") == 0
                              && Faults.TakeCorruptWrite();
    const Boot_Loader::Answer answer = Loader.Handle(request.Text, corruptWrite);
    // FreeAt stays as it was, so an ignored request does not make the device busy.
    if (answer.Silent)
        return;
    const Fault_Set::Plan plan = Faults.Shape(answer.Bytes, answer.IsData);
    // One request at a time: the device takes its own time (and a slow page's or a late answer's
    // extra time) from the moment the request is complete or its previous answer has left,
    // whichever is later. It is busy until its answer, and any second copy, has left.
    const int64_t deviceUs = (answer.IsData ? *Behaviour.DataUs : *Behaviour.AckUs) + answer.ExtraUs;
    Clock::time_point at = std::max(complete, FreeAt) + std::chrono::microseconds(deviceUs);
    const int copies = plan.TwiceAfterMs >= 0 ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
        for (const Fault_Set::Piece& piece : plan.Pieces) {
            // The second copy's first piece waits TwiceAfterMs in place of its own gap. Pieces
            // with gaps 0 and 30, sent twice with 50 between, wait 0, 30, 50 and 30 ms.
            at += milliseconds(copy > 0 && &piece == &plan.Pieces.front() ? plan.TwiceAfterMs : piece.GapBeforeMs);
            Line.Send(piece.Bytes, at, milliseconds(0));
            // Moves on by the piece's time on the line, so the next gap counts from its last byte.
            at += Line.ByteTime() * static_cast<long>(piece.Bytes.size());
        }
    }
    FreeAt = at;
    Intake.BusyUntil(Tick(FreeAt));
    // Counted from the end of the acknowledgement, which therefore still goes out whole before
    // bytes are lost.
    if (answer.Written && Behaviour.FlashDeafUs > 0)
        Intake.LoseBytesUntil(Tick(FreeAt + std::chrono::microseconds(Behaviour.FlashDeafUs)));
    if (plan.Endless)
        Line.SendFillerForever();
}

// Restarts the device as of `at`, keeping the memories' contents. Pending output is dropped before
// the banner is queued, or the banner would go with it. The device stays deaf for waitMs plus the
// banner's time on the line.
void Sim_Device::Reset(Clock::time_point at, int waitMs)
{
    Line.DropPending();
    Loader.Restart();
    const Clock::time_point bannerAt = at + std::chrono::milliseconds(waitMs);
    if (!Behaviour.Banner.empty())
        Line.Send(Behaviour.Banner, bannerAt, std::chrono::milliseconds(0));
    FreeAt = bannerAt + Line.ByteTime() * static_cast<long>(Behaviour.Banner.size());
    Intake.DeafUntil(Tick(FreeAt));
}

std::string Sim_Device::PlaceLink(const std::string& path)
{
    RemoveLink();
    struct stat info{};
    // lstat looks at the link itself, not at its target. Only a symbolic link is replaced; an
    // ordinary file stays, and symlink then fails and is reported.
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        ::unlink(path.c_str());
    if (::symlink(Line.Path().c_str(), path.c_str()) != 0)
        return "cannot place link " + path;
    // Remembered only once placed, so RemoveLink cannot delete a path that this device did not
    // create.
    LinkPath = path;
    return {};
}

void Sim_Device::RemoveLink()
{
    if (!LinkPath.empty())
        ::unlink(LinkPath.c_str());
    // Forgetting the path makes a second call do nothing, as when the destructor runs after
    // "vanish".
    LinkPath.clear();
}
