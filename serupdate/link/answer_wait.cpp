#include "link/answer_wait.h"

#include <algorithm>

Answer_Wait::Answer_Wait(int64_t beforeUs, int64_t afterRanOutUs, int64_t boostLimitUs)
    : Before(beforeUs)
    , AfterRanOut(afterRanOutUs)
    , BoostLimit(boostLimitUs)
{
}

int64_t Answer_Wait::Allowance() const
{
    return std::max(Usual(), Boost);
}

int64_t Answer_Wait::Usual() const
{
    if (Taken == 0)
        return Before;
    return std::min(2 * SecondLongest() + MarginUs, LongestUs);
}

int64_t Answer_Wait::LastChance() const
{
    return std::min(std::max(2 * Allowance(), 2 * Longest() + MarginUs), LongestUs);
}

int64_t Answer_Wait::Longest() const
{
    return Taken == 0 ? 0 : *std::max_element(Recent, Recent + std::min(Taken, Samples));
}

int64_t Answer_Wait::SecondLongest() const
{
    const int samples = std::min(Taken, Samples);
    if (samples == 1)
        return Recent[0];
    int64_t longest[2] = {std::max(Recent[0], Recent[1]), std::min(Recent[0], Recent[1])};
    for (int i = 2; i < samples; ++i) {
        if (Recent[i] > longest[0]) {
            longest[1] = longest[0];
            longest[0] = Recent[i];
        } else {
            longest[1] = std::max(longest[1], Recent[i]);
        }
    }
    return longest[1];
}

void Answer_Wait::Learn(int64_t deviceUs)
{
    Recent[Taken % Samples] = std::max<int64_t>(0, deviceUs);
    ++Taken;
}

void Answer_Wait::Answered(int64_t deviceUs)
{
    if (deviceUs <= Usual())
        Boost = 0;
}

void Answer_Wait::RanOut()
{
    // The first wait that runs out is most likely a lost answer: twice as long is enough for the
    // next. A second in a row may be a device turned slow: what a described device takes.
    const int64_t longer = Boost > 0 ? std::max(2 * Allowance(), AfterRanOut) : 2 * Allowance();
    Boost = std::max(Boost, std::min(longer, BoostLimit));
}

void Answer_Wait::CameLate(int64_t deviceUs)
{
    Boost = std::max(Boost, std::min(2 * std::max<int64_t>(0, deviceUs) + MarginUs, BoostLimit));
}
