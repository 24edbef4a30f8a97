// The tempo from taps at known times, as a performer's hand gives them:
// not quite even.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "TapTempo.h"

namespace
{

TEST(TapTempoTest, TapsGiveTheTempoToATenthOfABeat)
{
    for (double bpm : {60.0, 90.0, 120.0, 128.0, 174.0, 133.3}) {
        TapTempo taps;
        std::optional<double> tempo;
        for (int i = 0; i < 4; i++)
            tempo = taps.Tap(bigtime_t(5000000 + std::llround(i * 60e6 / bpm)));
        ASSERT_TRUE(tempo.has_value());
        EXPECT_NEAR(*tempo, bpm, 0.1) << bpm;
    }
}

TEST(TapTempoTest, EightUnevenTapsGiveTheTempoToATenthOfABeat)
{
    // A steady hand: each tap within 2 ms of the beat.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> jitterUs(-2000, 2000);
    for (double bpm : {60.0, 90.0, 120.0, 128.0, 174.0}) {
        TapTempo taps;
        const double periodUs = 60e6 / bpm;
        std::optional<double> tempo;
        for (int i = 0; i < 9; i++)
            tempo = taps.Tap(bigtime_t(1000000 + std::llround(i * periodUs)) + jitterUs(random));
        ASSERT_TRUE(tempo.has_value());
        EXPECT_NEAR(*tempo, bpm, 0.1) << bpm;
    }
}

TEST(TapTempoTest, TwoTapsMakeATempoAndAPauseStartsAgain)
{
    TapTempo taps;
    EXPECT_FALSE(taps.Tap(1000000).has_value());
    std::optional<double> tempo = taps.Tap(1500000);
    ASSERT_TRUE(tempo.has_value());
    EXPECT_DOUBLE_EQ(*tempo, 120.0);
    // After a pause the old taps count no more: the next two give 100 BPM.
    EXPECT_FALSE(taps.Tap(1500000 + kTapPauseUs + 1).has_value());
    tempo = taps.Tap(1500000 + kTapPauseUs + 1 + 600000);
    ASSERT_TRUE(tempo.has_value());
    EXPECT_DOUBLE_EQ(*tempo, 100.0);
    // A tap no later than the one before (a clock set back) starts again too.
    EXPECT_FALSE(taps.Tap(1000).has_value());
}

TEST(TapTempoTest, OnlyTheLastTapsCount)
{
    TapTempo taps;
    bigtime_t when = 0;
    for (int i = 0; i < 10; i++, when += 1000000)
        taps.Tap(when);
    std::optional<double> tempo;
    when -= 600000;
    for (size_t i = 0; i < kTapsKept; i++, when += 400000)
        tempo = taps.Tap(when);
    ASSERT_TRUE(tempo.has_value());
    // The slow taps have all gone out of the count.
    EXPECT_NEAR(*tempo, 150.0, 1e-9);
}

} // namespace
