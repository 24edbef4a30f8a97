// The live input's account of where the show's ticks fall against the
// stream's frames, on made-up timelines.

#include <gtest/gtest.h>

#include <random>

#include "ShowPhase.h"

namespace
{

constexpr bigtime_t kPeriod = 40000;

// Frames every period from 1 s on, each taken by the show `phase` after it
// came; the number of frames after which a realignment was asked for.
std::vector<int> Realignments(bigtime_t phase, int frames, bigtime_t takeEvery = kPeriod)
{
    ShowPhase show;
    std::vector<int> asked;
    bigtime_t previousTaken = 0;
    for (int i = 0; i < frames; i++) {
        bigtime_t swapped = 1000000 + i * kPeriod;
        show.FrameSwapped(swapped, previousTaken, kPeriod);
        if (show.ShouldRealign(swapped))
            asked.push_back(i);
        previousTaken = 1000000 + (i * kPeriod / takeEvery) * takeEvery + phase;
    }
    return asked;
}

TEST(ShowPhase, TicksJustAfterTheFramesAreLeftAlone)
{
    EXPECT_TRUE(Realignments(2000, 200).empty());
}

TEST(ShowPhase, TicksHalfAPeriodLateAreRealignedNowAndThen)
{
    std::vector<int> asked = Realignments(20000, 200);
    ASSERT_FALSE(asked.empty());
    EXPECT_LE(asked[0], 12);
    // 200 frames are 8 s: a realignment costs a tick, so not one every frame.
    EXPECT_LE(asked.size(), 3u);
    for (size_t i = 1; i < asked.size(); i++)
        EXPECT_GE((asked[i] - asked[i - 1]) * kPeriod, 3000000);
}

TEST(ShowPhase, AShowSlowerThanTheStreamIsNotOursToAlign)
{
    EXPECT_TRUE(Realignments(20000, 200, 3 * kPeriod).empty());
}

TEST(ShowPhase, TheMarginFollowsTheJitterWithinAQuarterPeriod)
{
    ShowPhase steady, shaky;
    std::mt19937 random(3);
    std::uniform_int_distribution<int> jitter(-3000, 3000);
    for (int i = 0; i < 100; i++) {
        steady.FrameSwapped(1000000 + i * kPeriod, 0, kPeriod);
        shaky.FrameSwapped(1000000 + i * kPeriod + jitter(random), 0, kPeriod);
    }
    EXPECT_EQ(steady.Margin(), 500);
    EXPECT_GT(shaky.Margin(), 2000);
    EXPECT_LE(shaky.Margin(), kPeriod / 4);
    ShowPhase bursty;
    for (int i = 0; i < 100; i++)
        bursty.FrameSwapped(1000000 + (i / 10) * 10 * kPeriod, 0, kPeriod);
    EXPECT_EQ(bursty.Margin(), kPeriod / 4);
}

} // namespace
