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

// One millisecond after the leader's next frame, or after the other
// source's frame when that falls due in the first half of the period after
// it; never before notBefore, and never for a frame the leader has shown.
TEST(FrameScheduleTest, NextTickFollowsTheLeaderAndWaitsForTheOther)
{
    const bigtime_t next = 1000000;
    const bigtime_t period = 33333;
    const struct {
        SourceTimeline other;
        bigtime_t notBefore;
        bigtime_t tick;
    } cases[] = {
        {{0, 0}, 0, next + 1000},                              // the leader alone
        {{0, 0}, next + 900, next + 1000},                     // aimed at the next frame
        {{0, 0}, next + 1001, next + period + 1000},           // too late for it: the one after
        {{0, 0}, next + 5 * period, next + 5 * period + 1000}, // long past: in phase
        {{next + 500, period}, 0, next + 1500},                // a frame just after the leader's
        {{next + 16000, period}, 0, next + 17000},             // still in the first half
        {{next + 17000, period}, 0, next + 1000},              // in the second: before the leader's
        {{next - 300, period}, 0, next + 1000},                // just before the leader's
        {{next - 200000, period}, 0, next + 1000},             // an old time of the same phase
        {{next - 6 * period + 4000, period}, 0, next + 5000},
        {{next + 10000, 40000}, 0, next + 11000}, // a slower source, due in the half
        {{next + 30000, 40000}, 0, next + 1000},
    };
    for (const auto& c : cases) {
        FrameSchedule schedule;
        schedule.Observe(1, next, period);
        schedule.Observe(0, c.other.nextUs, c.other.periodUs);
        EXPECT_EQ(schedule.NextTick(c.notBefore), c.tick)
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
    EXPECT_EQ(schedule.NextTick(0), 8000);
    schedule.Observe(1, 0, 33333);
    EXPECT_EQ(schedule.Leader(), -1);
}

} // namespace
