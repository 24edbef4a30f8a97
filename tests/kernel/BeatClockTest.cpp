// The program's one tempo: set, changed without moving the beat, refused
// outside what music uses.

#include <gtest/gtest.h>

#include <limits>

#include "BeatClock.h"
#include "Errors.h"

namespace
{

TEST(BeatClockTest, ATempoChangeKeepsTheBeatInProgress)
{
    BBeatClock::Clear();
    double bpm = 0;
    bigtime_t anchorUs = 0;
    EXPECT_FALSE(BBeatClock::Get(&bpm, &anchorUs));
    // The first tempo's beats start now.
    ASSERT_EQ(BBeatClock::ChangeTempo(120.0, 5000000), B_OK);
    ASSERT_TRUE(BBeatClock::Get(&bpm, &anchorUs));
    EXPECT_EQ(anchorUs, 5000000);
    // Two and a half beats later at 120, the same two and a half at 60.
    ASSERT_EQ(BBeatClock::ChangeTempo(60.0, 6250000), B_OK);
    ASSERT_TRUE(BBeatClock::Get(&bpm, &anchorUs));
    EXPECT_EQ(bpm, 60.0);
    EXPECT_EQ(anchorUs, 6250000 - 2500000);
    for (double wrong : {0.0, 19.9, 400.1, -120.0, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(BBeatClock::Set(wrong, 0), B_BAD_VALUE) << wrong;
    ASSERT_TRUE(BBeatClock::Get(&bpm, &anchorUs));
    EXPECT_EQ(bpm, 60.0);
    BBeatClock::Clear();
}

} // namespace
