#include <gtest/gtest.h>

#include "FrameSchedule.h"

namespace
{

TEST(SourceTimelineTest, FirstFrameAtOrAfter)
{
    const SourceTimeline timeline{100000, 33333};
    const struct {
        bigtime_t t, first;
    } cases[] = {{0, 100000},      {100000, 100000}, {100001, 133333},
                 {133333, 133333}, {199999, 199999}, {200000, 233332}};
    for (const auto& c : cases)
        EXPECT_EQ(timeline.FirstAtOrAfter(c.t), c.first) << c.t;
    EXPECT_FALSE((SourceTimeline{0, 33333}).Known());
    EXPECT_FALSE((SourceTimeline{100000, 0}).Known());
}

TEST(FrameScheduleTest, TheLeaderIsTheFasterSourceTiesGoingToSlotOne)
{
    const struct {
        SourceTimeline first, second;
        int32 leader;
    } cases[] = {
        {{100, 33333}, {200, 40000}, 0}, {{100, 40000}, {200, 33333}, 1},
        {{100, 33333}, {200, 33333}, 1}, {{100, 33333}, {0, 20000}, 0},
        {{0, 0}, {200, 40000}, 1},       {{0, 0}, {0, 0}, -1},
    };
    for (const auto& c : cases) {
        FrameSchedule schedule;
        schedule.Observe(0, c.first.nextUs, c.first.periodUs);
        schedule.Observe(1, c.second.nextUs, c.second.periodUs);
        EXPECT_EQ(schedule.Leader(), c.leader) << c.first.periodUs << " " << c.second.periodUs;
    }
}

// In the middle of the leader's frame, or of the longer part of it that a
// frame of the other source of the same rate leaves; never before notBefore,
// and never for a frame the leader has shown. A tick is served until the
// next frame of either is due.
TEST(FrameScheduleTest, NextTickGoesWhereBothSourcesHaveTheMostRoom)
{
    const bigtime_t next = 1000000;
    const bigtime_t period = 33334;
    const struct {
        SourceTimeline other;
        bigtime_t notBefore;
        bigtime_t tick, last;
    } cases[] = {
        {{0, 0}, 0, next + 16667, next + period}, // the leader alone
        {{0, 0}, next + 16000, next + 16667, next + period},
        {{0, 0}, next + 16668, next + period + 16667, next + 2 * period}, // the one after
        {{0, 0}, next + 5 * period, next + 5 * period + 16667, next + 6 * period},
        // The other's frame early in the leader's: the tick after it.
        {{next + 4000, period}, 0, next + 4000 + 14667, next + period},
        // Late in it: before it.
        {{next + 30000, period}, 0, next + 15000, next + 30000},
        {{next + 16667, period}, 0, next + 16667 + 8333, next + period},
        {{next - 300, period}, 0, next + 16517, next + period - 300},  // just before the leader's
        {{next - 6 * period, period}, 0, next + 16667, next + period}, // an old time in phase
        {{next - 6 * period + 4000, period}, 0, next + 18667, next + period},
        {{next + 10000, 33700}, 0, next + 21667, next + period}, // within 2 %: the same rate
        {{next + 10000, 40000}, 0, next + 16667, next + period}, // slower: left alone
    };
    for (const auto& c : cases) {
        FrameSchedule schedule;
        schedule.Observe(1, next, period);
        schedule.Observe(0, c.other.nextUs, c.other.periodUs);
        const FrameSchedule::Aim aim = schedule.NextTick(c.notBefore);
        EXPECT_EQ(aim.tickUs, c.tick)
            << c.other.nextUs - next << " " << c.other.periodUs << " " << c.notBefore - next;
        EXPECT_EQ(aim.lastUs, c.last)
            << c.other.nextUs - next << " " << c.other.periodUs << " " << c.notBefore - next;
    }
}

TEST(FrameScheduleTest, ForgottenSlotsLeaveTheOtherToLead)
{
    FrameSchedule schedule;
    schedule.Observe(0, 5000, 20000);
    schedule.Observe(1, 7000, 33333);
    EXPECT_EQ(schedule.Leader(), 0);
    schedule.Forget(0);
    EXPECT_EQ(schedule.Leader(), 1);
    EXPECT_EQ(schedule.NextTick(0).tickUs, 7000 + 33333 / 2);
    schedule.Observe(1, 0, 33333);
    EXPECT_EQ(schedule.Leader(), -1);
}

} // namespace
