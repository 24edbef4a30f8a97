// The time filters and mixers give their effect: even steps of the tick
// period however the call wanders within the frame, skipped ticks counted,
// and never far from the real elapsed time.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "FrameClock.h"

namespace
{

constexpr bigtime_t kPeriodUs = 33000;

// Calls at tick + a wandering delay of up to 4 ms.
std::vector<bigtime_t> jittered_calls(int count, bigtime_t periodUs, std::mt19937& random)
{
    std::uniform_int_distribution<bigtime_t> delay(0, 4000);
    std::vector<bigtime_t> calls;
    for (int i = 0; i < count; i++)
        calls.push_back(1000000 + i * periodUs + delay(random));
    return calls;
}

TEST(FrameClock, StartsAtZero)
{
    FrameClock clock;
    EXPECT_EQ(clock.Next(123456789), 0.0);
}

TEST(FrameClock, StepsEvenlyThoughTheCallsWander)
{
    std::mt19937 random(5);
    FrameClock clock;
    std::vector<double> times;
    for (bigtime_t call : jittered_calls(600, kPeriodUs, random))
        times.push_back(clock.Next(call));
    for (size_t i = 100; i < times.size(); i++)
        EXPECT_NEAR((times[i] - times[i - 1]) * 1e6, double(kPeriodUs), 500) << i;
    EXPECT_NEAR(times.back() * 1e6, 599.0 * kPeriodUs, 3000);
}

TEST(FrameClock, ASkippedTickCountsTwoPeriods)
{
    FrameClock clock;
    bigtime_t now = 0;
    double last = clock.Next(now);
    for (int i = 0; i < 50; i++)
        last = clock.Next(now += kPeriodUs);
    const double skipped = clock.Next(now += 2 * kPeriodUs);
    EXPECT_NEAR((skipped - last) * 1e6, 2.0 * kPeriodUs, 1000);
    EXPECT_NEAR((clock.Next(now += kPeriodUs) - skipped) * 1e6, double(kPeriodUs), 1000);
}

TEST(FrameClock, FollowsANewPeriod)
{
    std::mt19937 random(9);
    FrameClock clock;
    std::vector<bigtime_t> calls = jittered_calls(100, kPeriodUs, random);
    for (bigtime_t call : calls)
        clock.Next(call);
    double last = 0;
    bigtime_t now = calls.back();
    for (int i = 0; i < 200; i++) {
        const double time = clock.Next(now += 40000);
        if (i > 100) {
            EXPECT_NEAR((time - last) * 1e6, 40000.0, 500) << i;
        }
        last = time;
    }
}

} // namespace
