#pragma once

#include <algorithm>
#include <cstdint>

// How long an identifier read goes on asking after a reply that failed or none at all. The tries are
// bounded by time, not counted: the link's waits follow a quick device closely, so a count of tries
// would end within a few tenths of a second on a device that is only late for a moment. The read
// is given at least 2.5 s (five times the 0.5 s that one read is given on a device not heard yet),
// and five of this device's own reply waits on a device slower than that.
class Identify_Tries {
public:
    static constexpr int64_t LeastUs = 2500000;
    static constexpr int ReplyWaits = 5;

    explicit Identify_Tries(int64_t startedUs = 0) : StartedUs(startedUs) {}

    // Whether another try may begin at nowUs, on a device whose data reply is given replyWaitUs.
    bool Another(int64_t nowUs, int64_t replyWaitUs) const
    {
        return nowUs - StartedUs < std::max(LeastUs, ReplyWaits * replyWaitUs);
    }

private:
    int64_t StartedUs;
};
