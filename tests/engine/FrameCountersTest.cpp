/*
 * Feeds FrameCounters made-up timelines and clock values, so no test waits for real time. Frames,
 * source sightings and skipped ticks go in first, Roll brings the rates up to date once a whole
 * window has passed, and Read returns the statistics that are checked or printed through Line.
 */
#include <gtest/gtest.h>

#include "FrameCounters.h"

namespace
{

// Between two frames a source's timeline moves on by the frames it made.
TEST(FrameCountersTest, TimelineMovesAreNewRepeatedOrDroppedFrames)
{
    const bigtime_t period = 40000;
    const struct {
        bigtime_t moveUs;
        uint64 shown, repeated, dropped;
    } cases[] = {
        {period, 1, 0, 0},
        {0, 0, 1, 0},
        {3 * period, 1, 0, 2},
        {period + 1500, 1, 0, 0}, // a source that times from now
        {period / 2, 1, 0, 0},
        {-period, 1, 0, 0}, // new starts of the timeline
        {5 * period + 9000, 1, 0, 0},
    };
    // The first sighting already counts as a shown frame, hence 1 + c.shown below. The second is
    // judged by the move: 3 * 40000 us is one new frame with two dropped, while 209000 us is a new
    // start with none dropped.
    for (const auto& c : cases) {
        FrameCounters counters;
        counters.SourceSeen(1, SourceTimeline{1000000, period});
        counters.SourceSeen(1, SourceTimeline{1000000 + c.moveUs, period});
        const FrameStatistics::Source source = counters.Read().sources[1];
        EXPECT_TRUE(source.seen);
        EXPECT_EQ(source.shown, 1 + c.shown) << c.moveUs;
        EXPECT_EQ(source.repeated, c.repeated) << c.moveUs;
        EXPECT_EQ(source.dropped, c.dropped) << c.moveUs;
        EXPECT_EQ(counters.Read().framesDropped, c.dropped) << c.moveUs;
    }
}

TEST(FrameCountersTest, RatesOverEachWholeSecond)
{
    FrameCounters counters;
    bigtime_t now = 5000000;
    counters.Roll(now);
    for (int i = 1; i <= 30; i++) {
        now += 33333;
        counters.FrameMade();
        counters.SourceSeen(0, SourceTimeline{now, 33333});
        // Even steps lie 2 * 33333 = 66666 us apart, exactly this source's period, so it shows 15
        // frames.
        if (i % 2 == 0)
            counters.SourceSeen(1, SourceTimeline{now, 66666});
        counters.Roll(now);
    }
    EXPECT_EQ(counters.Read().outputRate, 0); // the first second is not over yet
    // Thirty steps of 33333 us make 999990 us since the first Roll; 10 more complete the second.
    now += 10;
    counters.Roll(now);
    const FrameStatistics statistics = counters.Read();
    EXPECT_NEAR(statistics.outputRate, 30.0, 0.01);
    EXPECT_NEAR(statistics.sources[0].rate, 30.0, 0.01);
    EXPECT_NEAR(statistics.sources[1].rate, 15.0, 0.01);
    EXPECT_EQ(statistics.framesMade, 30u);

    counters.SourceGone(1);
    counters.TickSkipped();
    // A whole window without a new frame brings the rates to zero, while the skipped tick stays
    // counted.
    now += FrameCounters::kRateWindowUs;
    counters.Roll(now);
    const FrameStatistics later = counters.Read();
    EXPECT_EQ(later.outputRate, 0);
    EXPECT_FALSE(later.sources[1].seen);
    EXPECT_EQ(later.sources[1].rate, 0);
    EXPECT_EQ(later.ticksSkipped, 1u);
}

TEST(FrameCountersTest, LineNamesEveryFigure)
{
    FrameCounters counters;
    counters.SetFrameDuration(33000);
    counters.FrameMade();
    counters.TickSkipped();
    EXPECT_EQ(FrameCounters::Line(counters.Read()),
              "statistics: output 0.00 fps, made 1, skipped 1, dropped 0, interval 33000 us; "
              "source 1 0.00 fps, shown 0, repeated 0, dropped 0; source 2 0.00 fps, shown 0, "
              "repeated 0, dropped 0");
}

} // namespace
