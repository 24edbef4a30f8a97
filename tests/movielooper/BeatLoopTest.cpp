// A loop following the tempo, on its own timeline: a range of frames lasts
// its beats exactly, loop after loop, frames repeated or skipped evenly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "BeatLoop.h"

namespace
{

constexpr bigtime_t kFrameUs = 40000; // the clip's own rate, 25 per second

// When each loop began, ticking at the clip's rate from fromUs.
std::vector<bigtime_t> loop_starts(int64 start, int64 end, clip_direction direction, int32 beats,
                                   double bpm, bigtime_t anchorUs, bigtime_t fromUs, int loops)
{
    std::vector<bigtime_t> starts;
    int64 before = -1;
    const int64 first = direction == BACKWARDS ? end - 1 : start;
    for (bigtime_t now = fromUs; int(starts.size()) <= loops; now += kFrameUs) {
        const int64 frame = beat_loop_frame(start, end, direction, beats, bpm, anchorUs, now);
        EXPECT_GE(frame, start);
        EXPECT_LT(frame, end);
        if (frame == first && before != first)
            starts.push_back(now);
        before = frame;
    }
    return starts;
}

TEST(BeatLoopTest, FourBeatsAt120LastTwoSecondsOverAHundredLoops)
{
    // 30 frames in 2 s at 25 frames a second: 50 ticks, frames repeated.
    for (clip_direction direction : {FORWARDS, BACKWARDS}) {
        const std::vector<bigtime_t> starts =
            loop_starts(10, 40, direction, 4, 120.0, 123456, 1000000, 100);
        ASSERT_EQ(starts.size(), 101u);
        for (size_t i = 1; i < starts.size(); i++)
            EXPECT_LE(std::llabs(starts[i] - starts[i - 1] - 2000000), kFrameUs) << i;
        EXPECT_LE(std::llabs(starts[100] - starts[0] - 200000000), kFrameUs);
    }
}

TEST(BeatLoopTest, FramesAreRepeatedOrSkippedEvenly)
{
    struct Case {
        int64 frames;
        int32 beats;
        double bpm;
    } cases[] = {{30, 4, 120.0}, {200, 1, 120.0}, {48, 2, 97.5}, {7, 16, 140.0}};
    for (const Case& c : cases) {
        const double loopUs = c.beats * 60e6 / c.bpm;
        std::map<int64, int> shown;
        int ticks = 0;
        for (bigtime_t now = 0; now < bigtime_t(loopUs); now += kFrameUs, ticks++)
            shown[beat_loop_frame(0, c.frames, FORWARDS, c.beats, c.bpm, 0, now)]++;
        const double each = double(ticks) / double(c.frames);
        for (const auto& [frame, count] : shown)
            EXPECT_LE(std::abs(count - each), 1.0) << c.frames << " frames, frame " << frame;
        // Where frames are skipped, no gap is wider than the step.
        int64 before = -1;
        for (const auto& [frame, count] : shown) {
            if (before >= 0)
                EXPECT_LE(frame - before, int64(std::ceil(1.0 / std::min(each, 1.0))));
            before = frame;
        }
    }
}

TEST(BeatLoopTest, BackAndForthTakesItsBeatsEachWay)
{
    // 1 beat at 60 BPM each way over 10 frames: 0 to 9 in one second, 9 to 0 the next.
    std::vector<int64> frames;
    for (bigtime_t now = 0; now < 2000000; now += 100000)
        frames.push_back(beat_loop_frame(0, 10, BACK_AND_FORTH, 1, 60.0, 0, now));
    EXPECT_EQ(frames,
              (std::vector<int64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    // Before the anchor the beats go on the same way.
    EXPECT_EQ(beat_loop_frame(0, 10, FORWARDS, 1, 60.0, 5000000, 5000000 - 100000), 9);
}

TEST(BeatLoopTest, OnlyWholeBeatCountsAreFollowed)
{
    for (int32 beats : {1, 2, 4, 8, 16})
        EXPECT_TRUE(is_loop_beats(beats));
    for (int32 beats : {-4, 0, 3, 5, 32})
        EXPECT_FALSE(is_loop_beats(beats));
    // A range of one frame, or no tempo, shows the start.
    EXPECT_EQ(beat_loop_frame(5, 6, FORWARDS, 4, 120.0, 0, 777777), 5);
    EXPECT_EQ(beat_loop_frame(5, 9, FORWARDS, 4, 0.0, 0, 777777), 5);
}

} // namespace
