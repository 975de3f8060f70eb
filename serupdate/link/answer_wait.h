#pragma once

#include <cstdint>

// How long the link waits for one kind of answer (data replies, or write acknowledgements) beyond
// its wire time, from the times this device took: numbers in, a wait out, no clock of its own.
//
// An answer is due after the second longest time the device took over its last answers of this
// kind (the second longest, so that one answer late on the line does not set the pace, while a
// device slow now and then is slow more than once); it is known lost one such time after it was
// due, plus a margin for an adapter's packets and the device's spread. A wait that runs out makes
// the next one twice as long (the answer was most likely lost), a second in a row at least what a
// device within its description takes, up to a limit, until an answer of its own request comes
// within the usual wait: a device that has turned slow costs two short waits, not a string of them,
// each of which it would answer in turn. An answer that comes after all, once its wait has run out, shows the wait was too
// short (as TCP's and QUIC's spurious time-outs): the wait is made to cover it again at once, as far
// as its growth goes.
class Answer_Wait {
public:
    static constexpr int Samples = 64;
    static constexpr int64_t MarginUs = 20000;
    static constexpr int64_t LongestUs = 11000000;

    // beforeUs: the wait before the device has answered at all; afterRanOutUs and boostLimitUs: the
    // least and the most the wait grows to after waits in a row that ran out.
    Answer_Wait(int64_t beforeUs, int64_t afterRanOutUs, int64_t boostLimitUs);

    // The wait for the next answer: the usual one, or longer after a wait that ran out.
    int64_t Allowance() const;
    // The wait this device's times give, without the growth after waits that ran out.
    int64_t Usual() const;
    // How long a write is waited for before it goes again: twice its wait, and long enough for the
    // longest time the device took lately (a slow flash page now and then).
    int64_t LastChance() const;
    int Count() const { return Taken; }
    // Whether a wait ran out lately and the device has not been quick since.
    bool Grown() const { return Boost > 0; }

    // A clean answer of its own request, after deviceUs.
    void Learn(int64_t deviceUs);
    // An answer of its own request came after deviceUs: within the usual wait, the device is
    // quick again and the longer wait is over.
    void Answered(int64_t deviceUs);
    // A wait ran out with no answer.
    void RanOut();
    // The answer to a request whose wait had run out came after all, deviceUs after that request:
    // the next waits cover it, up to the limit of their growth. Its time is not learnt: it may be
    // the line's, not the device's, and the answers within the longer waits teach the pace.
    void CameLate(int64_t deviceUs);

private:
    int64_t Longest() const;
    int64_t SecondLongest() const;

    int64_t Before;
    int64_t AfterRanOut;
    int64_t BoostLimit;
    int64_t Boost = 0;
    int64_t Recent[Samples] = {};
    int Taken = 0;
};
