// A live stream's clock on made-up timelines: steady frames are shown at
// once, a backlog is dropped until the stream is caught up, a clock that
// moved for good is followed, and bursts of a paced stream are spread out
// on the stream's own clock.

#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "private/LiveClock.h"

using kit_private::LiveClock;

namespace
{

constexpr bigtime_t kPeriod = 40000;
constexpr bigtime_t kDelay = 100000; // from a frame's presentation time to its arrival

TEST(LiveClock, SteadyFramesWithJitterAreShownAtOnce)
{
    LiveClock clock(false);
    std::mt19937 random(9);
    std::uniform_int_distribution<int> jitter(0, 10000);
    for (int i = 0; i < 200; i++) {
        bigtime_t now = i * kPeriod + kDelay + jitter(random), showAt = 0;
        EXPECT_EQ(clock.Judge(i * kPeriod, now, &showAt), LiveClock::SHOW) << i;
        EXPECT_EQ(showAt, now);
    }
    EXPECT_EQ(clock.MeasuredPeriod(), kPeriod);
    bigtime_t showAt;
    EXPECT_EQ(clock.Judge(INT64_MIN, 0, &showAt), LiveClock::SHOW);
}

TEST(LiveClock, ABacklogIsDroppedUntilTheStreamIsCaughtUp)
{
    LiveClock clock(false);
    bigtime_t showAt;
    for (int i = 0; i < 50; i++)
        ASSERT_EQ(clock.Judge(i * kPeriod, i * kPeriod + kDelay, &showAt), LiveClock::SHOW);
    // Decoding stalls for 0.6 s, then works off the frames that piled up at
    // a millisecond each.
    const bigtime_t resume = 50 * kPeriod + kDelay + 600000;
    int dropped = 0;
    for (int i = 50; i < 80; i++) {
        bigtime_t now = std::max(resume + (i - 50) * 1000, i * kPeriod + kDelay);
        LiveClock::verdict verdict = clock.Judge(i * kPeriod, now, &showAt);
        bigtime_t late = now - (i * kPeriod + kDelay);
        if (verdict == LiveClock::SHOW)
            EXPECT_LE(late, LiveClock::kLateLimit) << i;
        else
            dropped++;
    }
    EXPECT_GE(dropped, 8);
    EXPECT_LE(dropped, 12);
    EXPECT_EQ(clock.Judge(80 * kPeriod, 80 * kPeriod + kDelay, &showAt), LiveClock::SHOW);
}

TEST(LiveClock, AClockThatMovedForGoodIsFollowedWithinHalfASecond)
{
    LiveClock clock(false);
    bigtime_t showAt;
    for (int i = 0; i < 50; i++)
        ASSERT_EQ(clock.Judge(i * kPeriod, i * kPeriod + kDelay, &showAt), LiveClock::SHOW);
    // The sender paused for a second and goes on numbering where it was.
    int dropped = 0, shownAfter = 0;
    for (int i = 50; i < 100; i++) {
        if (clock.Judge(i * kPeriod, i * kPeriod + kDelay + 1000000, &showAt) == LiveClock::DROP) {
            dropped++;
            EXPECT_EQ(shownAfter, 0) << i;
        } else {
            shownAfter++;
        }
    }
    EXPECT_LE(dropped * kPeriod, LiveClock::kLateForGood + kPeriod);
    EXPECT_EQ(dropped + shownAfter, 50);
}

TEST(LiveClock, NumbersStartingAgainAreANewClock)
{
    LiveClock clock(false);
    bigtime_t showAt;
    for (int i = 0; i < 50; i++)
        ASSERT_EQ(clock.Judge(100000000 + i * kPeriod, i * kPeriod + kDelay, &showAt),
                  LiveClock::SHOW);
    for (int i = 50; i < 60; i++)
        EXPECT_EQ(clock.Judge((i - 50) * kPeriod, i * kPeriod + kDelay, &showAt), LiveClock::SHOW)
            << i;
}

TEST(LiveClock, BurstsOfAPacedStreamAreShownOnItsOwnClock)
{
    LiveClock clock(true);
    // Segments of 50 frames, each arriving whole, 2 s apart.
    bigtime_t firstShow = 0;
    for (int segment = 0; segment < 3; segment++) {
        bigtime_t arrival = 5000000 + segment * 50 * kPeriod;
        for (int i = 0; i < 50; i++) {
            int frame = segment * 50 + i;
            bigtime_t showAt;
            ASSERT_EQ(clock.Judge(frame * kPeriod, arrival + i * 100, &showAt), LiveClock::SHOW);
            if (frame == 0)
                firstShow = showAt;
            EXPECT_EQ(showAt - firstShow, frame * kPeriod) << frame;
        }
    }
}

} // namespace
