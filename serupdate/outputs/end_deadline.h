#pragma once

#include <chrono>

// How long a reader that does not read may hold an output's end.
inline constexpr std::chrono::milliseconds Reader_Grace{2000};

// One time for every output at the program's end: the status lines, the record, the progress
// lines and the trace wait for their readers together, so that readers that never read hold the
// end for one grace in all, not one each.
class End_Deadline {
public:
    using Clock = std::chrono::steady_clock;

    // From now on every output ends by now + Reader_Grace. Only the first call counts.
    void Begin()
    {
        if (!Begun) {
            Begun = true;
            Shared = Clock::now() + Reader_Grace;
        }
    }
    // The time by which an output must be done: the shared one once the end has begun, else its
    // own grace from now (an output written while the window stays open holds nothing else).
    Clock::time_point At() const { return Begun ? Shared : Clock::now() + Reader_Grace; }

private:
    bool Begun = false;
    Clock::time_point Shared{};
};
