#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// serupdate's progress lines (SERUPDATE_PROGRESS), for a program that follows it: one JSON object
// a line, its "event" first.
//   start     port, operations, pid                                   once, first
//   status    init, firmware, project: the status words as shown      whenever a line changes
//   device    device_id, as the result record writes it               once the identifier is read
//   progress  phase (firmware|project), action (write|read), done and total in bytes of that
//             transfer
//   end       verdict and the three status words as the result record has them    once, last
enum class Progress_Kind { Start, Status, Device, Progress, End };

namespace Progress_Phase {
inline constexpr char Firmware[] = "firmware";
inline constexpr char Project[] = "project";
}  // namespace Progress_Phase
namespace Progress_Action {
inline constexpr char Write[] = "write";
inline constexpr char Read[] = "read";
}  // namespace Progress_Action

// What one line tells. A status or end line may name only some of the three status words: the
// others are then left as they were.
struct Progress_Event {
    Progress_Kind Kind = Progress_Kind::Status;
    std::string Port{};        // start
    std::string Operations{};  // start
    std::int64_t Pid = 0;      // start
    std::optional<std::string> Init{}, Firmware{}, Project{};  // status, end
    std::int32_t Device_Id = 0;  // device
    std::string Phase{};         // progress: Progress_Phase
    std::string Action{};        // progress: Progress_Action
    std::int64_t Done = 0;       // progress: bytes of this transfer so far, of Total
    std::int64_t Total = 0;
    std::string Verdict{};  // end: a Verdict_Word

    bool operator==(const Progress_Event&) const = default;
};

// The line of `event`, ended by a line end.
std::string Progress_Line(const Progress_Event& event);

// The event of one line (without its line end), or nothing for a line that is no progress line:
// text that is not one JSON object (the printed status lines share the output), an event, phase or
// action not known, a progress line whose counts do not add up (done beyond total, a total of
// none), a line without the values its event needs. Keys not known are passed over. An end line
// that does not say "OK", "FAILED" or "INTERRUPTED" says "FAILED": a run is OK only when it says so.
std::optional<Progress_Event> Read_Progress_Line(std::string_view line);
