// Loops across key frames 250 apart, played through the video reader paced
// at the clip's rate as the movie looper plays them: the worst step after
// the first pass against the clip's frame period (and the frame it made),
// and the decodes per frame shown after the first pass, for forward,
// backward and back-and-forth loops of 5 to 520 frames crossing no, one,
// two and three key frames.
//
// `media_loop_bench <clip> [start]`: the clip must have key frames 250 apart
// and at least 800 frames; bench/media/loops makes them and runs this. With
// a start, only the loops from that frame are played.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchPlayer.h"

namespace {

struct Loop {
    int64 start, end;
    int keysCrossed;
};

const Loop kLoops[] = {{100, 105, 0}, {100, 200, 0}, {248, 253, 1}, {200, 300, 1},
                       {10, 500, 1},  {240, 540, 2}, {240, 760, 3}};

const char* Name(clip_direction direction)
{
    return direction == FORWARDS ? "forward" : direction == BACKWARDS ? "backward" : "back and forth";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: media_loop_bench <clip> [start of the one loop to play]\n");
        return 2;
    }
    const int64 only = argc == 3 ? std::atoll(argv[2]) : -1;
    std::printf("%-15s %9s %5s %6s %12s %8s %12s %10s %10s\n", "mode", "loop", "keys", "frames",
                "worst ms", "at", "first pass", "period ms", "decodes");
    bool allMet = true;
    for (clip_direction direction : {FORWARDS, BACKWARDS, BACK_AND_FORTH}) {
        for (const Loop& loop : kLoops) {
            if (only >= 0 && loop.start != only)
                continue;
            Player player;
            if (!player.Open(argv[1])) {
                std::fprintf(stderr, "cannot open %s\n", argv[1]);
                return 1;
            }
            player.Points(loop.start, loop.end);
            player.Direction(direction);
            player.Load();
            int64 length = loop.end - loop.start;
            int64 pass = direction == BACK_AND_FORTH ? 2 * length - 2 : length;
            // At least 300 frames measured, and a whole pass.
            int64 measured = std::max<int64>(pass, (300 + pass - 1) / pass * pass);
            double firstWorst = 0, worst = 0;
            int64 worstAt = -1;
            int64 decodedBefore = 0;
            for (int64 i = 0; i < pass + measured; i++) {
                if (i == pass)
                    decodedBefore = player.Stats().decodedFrames;
                double step = player.StepAtRate();
                if (i < pass) {
                    if (i > 0)
                        firstWorst = std::max(firstWorst, step);
                } else if (step > worst) {
                    worst = step;
                    worstAt = player.reader.fCurrentFrame;
                }
            }
            double period = player.reader.fFrameDuration / 1e3;
            double decodes = (double)(player.Stats().decodedFrames - decodedBefore) / measured;
            bool met = worst * 1e3 <= period && decodes <= 1.1;
            allMet = allMet && met;
            std::printf("%-15s %4lld-%-4lld %5d %6lld %12.1f %8lld %12.1f %10.1f %10.3f%s\n",
                        Name(direction), (long long)loop.start, (long long)loop.end, loop.keysCrossed,
                        (long long)length, worst * 1e3, (long long)worstAt, firstWorst * 1e3, period,
                        decodes, met ? "" : "  (goal missed)");
            std::fflush(stdout);
        }
    }
    std::printf("goals (worst step <= the period, <= 1.1 decodes per frame shown): %s\n",
                allMet ? "met" : "missed");
    return 0;
}
