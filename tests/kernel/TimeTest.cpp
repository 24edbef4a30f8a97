/*
 * Compares system_time with the monotonic clock and checks that snooze and snooze_until do not
 * wake early, take times already past as done and refuse an unknown time base. The lower bounds
 * are exact, while the upper ones on sleeping allow for a busy machine.
 */
#include <OS.h>

#include <gtest/gtest.h>

#include <ctime>

namespace
{

// Sleeps may end late on a loaded machine, never early.
const bigtime_t kLateToleranceUs = 50000;

} // namespace

TEST(TimeTest, SystemTimeIsTheMonotonicClock)
{
    timespec before;
    clock_gettime(CLOCK_MONOTONIC, &before);
    bigtime_t now = system_time();
    timespec after;
    clock_gettime(CLOCK_MONOTONIC, &after);
    // Seconds times 1000000 plus nanoseconds over 1000 gives microseconds. The reading must lie
    // between the two taken around it.
    EXPECT_GE(now, bigtime_t(before.tv_sec) * 1000000 + before.tv_nsec / 1000);
    EXPECT_LE(now, bigtime_t(after.tv_sec) * 1000000 + after.tv_nsec / 1000);
}

TEST(TimeTest, SnoozeUntilWakesAtTheDeadline)
{
    for (bigtime_t delayUs : {1000, 10000, 30000}) {
        bigtime_t deadline = system_time() + delayUs;
        EXPECT_EQ(snooze_until(deadline, B_SYSTEM_TIMEBASE), B_OK);
        bigtime_t woke = system_time();
        EXPECT_GE(woke, deadline) << delayUs;
        EXPECT_LT(woke - deadline, kLateToleranceUs) << delayUs;
    }
}

TEST(TimeTest, SnoozeSleepsAtLeastTheInterval)
{
    bigtime_t start = system_time();
    EXPECT_EQ(snooze(15000), B_OK);
    bigtime_t slept = system_time() - start;
    EXPECT_GE(slept, 15000);
    EXPECT_LT(slept, 15000 + kLateToleranceUs);
}

TEST(TimeTest, PastDeadlinesAndBadTimeBases)
{
    bigtime_t start = system_time();
    EXPECT_EQ(snooze_until(start - 1000000, B_SYSTEM_TIMEBASE), B_OK);
    EXPECT_EQ(snooze(-5), B_OK);
    EXPECT_EQ(snooze_until(start + 1000000, 7), B_BAD_VALUE);
    // One bound covers all three calls: had the refused one slept to its deadline, a full second
    // would have passed.
    EXPECT_LT(system_time() - start, kLateToleranceUs);
}
