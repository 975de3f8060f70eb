// The waits of the link as numbers: what the device's times, waits that ran out and answers that
// came after all make of the next wait.

#include "link/answer_wait.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t Ms = 1000;
constexpr int64_t Margin = Answer_Wait::MarginUs;

Answer_Wait Reply_Wait()
{
    return Answer_Wait(500 * Ms, 500 * Ms, 700 * Ms);
}

Answer_Wait Learnt(int64_t deviceUs, int times)
{
    Answer_Wait wait = Reply_Wait();
    for (int i = 0; i < times; ++i)
        wait.Learn(deviceUs);
    return wait;
}

TEST(AnswerWait, BeforeAnyAnswerTheFirstWaitHolds)
{
    const Answer_Wait wait = Reply_Wait();
    EXPECT_EQ(wait.Allowance(), 500 * Ms);
    EXPECT_EQ(wait.Count(), 0);
}

// A lost answer is known lost one of the device's times after it was due, plus the margin: no floor.
TEST(AnswerWait, AnAnswerIsKnownLostOneDeviceTimeAfterItWasDue)
{
    struct Case {
        int64_t DeviceUs;
        int64_t Wait;
    };
    const Case cases[] = {
        {2 * Ms, 4 * Ms + Margin},
        {0, Margin},
        {16 * Ms, 32 * Ms + Margin},    // an adapter's latency timer
        {480 * Ms, 960 * Ms + Margin},  // a device at the edge of its reply wait
        {6000 * Ms, Answer_Wait::LongestUs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.DeviceUs);
        EXPECT_EQ(Learnt(c.DeviceUs, 5).Allowance(), c.Wait);
        EXPECT_EQ(Learnt(c.DeviceUs, 1).Allowance(), c.Wait) << "one answer is enough to go by";
    }
}

// The second longest of the last 64 times sets the pace: one answer late on the line does not, a
// device slow now and then (twice among 64) does, until its slow answers are 64 answers behind.
TEST(AnswerWait, TheSecondLongestOfTheLastAnswersSetsThePace)
{
    Answer_Wait wait = Learnt(2 * Ms, 10);
    wait.Learn(200 * Ms);
    EXPECT_EQ(wait.Allowance(), 4 * Ms + Margin) << "one late answer";
    wait.Learn(2 * Ms);
    wait.Learn(150 * Ms);
    EXPECT_EQ(wait.Allowance(), 300 * Ms + Margin) << "two slow answers";
    for (int i = 0; i < Answer_Wait::Samples - 3; ++i)
        wait.Learn(2 * Ms);
    EXPECT_EQ(wait.Allowance(), 300 * Ms + Margin) << "the slow ones still among the last 64";
    wait.Learn(2 * Ms);
    EXPECT_EQ(wait.Allowance(), 4 * Ms + Margin) << "one of them 64 answers behind";
}

// A wait that ran out makes the next one twice as long, a second in a row at least what a described
// device takes, and twice as long again after each, up to the limit, until an answer of its own
// comes within the usual wait.
TEST(AnswerWait, AfterAWaitRanOutTheNextAreLongerUntilTheDeviceIsQuickAgain)
{
    Answer_Wait wait = Learnt(2 * Ms, 3);
    const int64_t usual = wait.Allowance();
    wait.RanOut();
    EXPECT_EQ(wait.Allowance(), 2 * usual) << "most likely a lost answer";
    EXPECT_TRUE(wait.Grown());
    wait.RanOut();
    EXPECT_EQ(wait.Allowance(), 500 * Ms) << "a second in a row";
    wait.RanOut();
    EXPECT_EQ(wait.Allowance(), 700 * Ms);
    wait.RanOut();
    EXPECT_EQ(wait.Allowance(), 700 * Ms);
    wait.RanOut();
    EXPECT_EQ(wait.Allowance(), 700 * Ms);
    wait.Answered(300 * Ms);
    EXPECT_EQ(wait.Allowance(), 700 * Ms) << "an answer in the longer wait only";
    wait.Answered(usual);
    EXPECT_EQ(wait.Allowance(), usual);
    EXPECT_FALSE(wait.Grown());

    // A slow device's own wait is longer than the growth: it stays.
    Answer_Wait slow = Learnt(450 * Ms, 3);
    slow.RanOut();
    EXPECT_EQ(slow.Allowance(), 900 * Ms + Margin);
}

// An answer that came once its wait had run out shows the wait too short: the next covers it at
// once (one device time after it was due, and the margin, as far as the growth goes) until an
// answer of a request's own comes within the usual wait.
TEST(AnswerWait, AnAnswerThatCameAfterAllRestoresTheWait)
{
    Answer_Wait wait = Learnt(2 * Ms, 10);
    wait.RanOut();
    wait.CameLate(300 * Ms);
    EXPECT_EQ(wait.Allowance(), 600 * Ms + Margin);
    EXPECT_EQ(wait.Count(), 10) << "a late answer's time may be the line's: not learnt";
    wait.Answered(2 * Ms);
    EXPECT_EQ(wait.Allowance(), 4 * Ms + Margin);
    wait.RanOut();
    wait.CameLate(900 * Ms);
    EXPECT_EQ(wait.Allowance(), 700 * Ms) << "no longer than the growth goes";
    wait.Answered(2 * Ms);
    EXPECT_EQ(wait.Allowance(), 4 * Ms + Margin);
}

// A write is waited for longer before it goes again: twice its wait, and long enough for the
// longest time the device took lately (a slow flash page now and then).
TEST(AnswerWait, AWriteIsGivenTheLongestTimeLatelyBeforeItGoesAgain)
{
    Answer_Wait wait = Learnt(2 * Ms, 7);
    EXPECT_EQ(wait.LastChance(), 2 * (4 * Ms + Margin));
    wait.Learn(600 * Ms);
    EXPECT_EQ(wait.Allowance(), 4 * Ms + Margin);
    EXPECT_EQ(wait.LastChance(), 1200 * Ms + Margin);
    wait.Learn(20000 * Ms);
    EXPECT_EQ(wait.LastChance(), Answer_Wait::LongestUs);
}

}  // namespace
