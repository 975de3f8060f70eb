#pragma once

// The silence bound of a transfer.

#include <cstdint>

// Tells a transfer that has gone nowhere for too long: the device has stopped answering. Fed with
// the blocks done so far and the time, in any unit, as the transfer is followed. A limit of 0 never
// tells: with a person in front of the window, the transfer keeps retrying until it is closed.
class Silence_Watch {
public:
    Silence_Watch(int64_t limit, int64_t now) : Limit(limit), Since(now) {}

    // Whether nothing has gone through for the limit, up to `now`.
    bool Silent(int blocksDone, int64_t now)
    {
        if (blocksDone != Blocks) {
            Blocks = blocksDone;
            Since = now;
        }
        return Limit > 0 && now - Since >= Limit;
    }

private:
    const int64_t Limit;
    int64_t Since;
    int Blocks = 0;
};
