#include <gtest/gtest.h>

#include "FrameTimeline.h"

namespace
{

// Frames are due a period apart from the start, however late each was
// made; only a loop more than a period behind starts again from now.
TEST(FrameTimelineTest, FramesKeepToTheStartUntilALongStall)
{
    FrameTimeline timeline;
    EXPECT_FALSE(timeline.Running());
    timeline.Start(1000000, 33367);
    EXPECT_TRUE(timeline.Running());
    const struct {
        bigtime_t now, due, next;
    } steps[] = {
        {990000, 1000000, 1033367},  // early: wait for the frame's time
        {1040000, 1033367, 1066734}, // late by less than a period: at once, and on time after
        {1066734, 1066734, 1100101},
        {1100101 + 33367, 1100101, 1133468}, // exactly a period late still keeps the timeline
        {1200000, 1200000, 1233367},         // more: the timeline starts again from now
        {1233400, 1233367, 1266734},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(timeline.Due(step.now), step.due) << step.now;
        EXPECT_EQ(timeline.Advance(), step.next) << step.now;
    }
    EXPECT_EQ(timeline.Period(), 33367);
    timeline.Clear();
    EXPECT_FALSE(timeline.Running());
}

} // namespace
