/*
 * Works out from the clock which frame a tempo-bound loop shows, keeping no state between calls.
 */
#include "BeatLoop.h"

#include <algorithm>
#include <cmath>

bool is_loop_beats(int32 beats)
{
    return beats == 1 || beats == 2 || beats == 4 || beats == 8 || beats == 16;
}

int64 beat_loop_frame(int64 start, int64 end, clip_direction direction, int32 beats, double bpm,
                      bigtime_t anchorUs, bigtime_t nowUs)
{
    const int64 frames = end - start;
    // Written as !(bpm > 0) so that NaN is caught too.
    if (frames <= 1 || beats <= 0 || !(bpm > 0))
        return start;
    const double loopUs = double(beats) * 60e6 / bpm;
    const double legs = direction == BACK_AND_FORTH ? 2.0 : 1.0;
    double phase = std::fmod(double(nowUs - anchorUs), loopUs * legs);
    if (phase < 0)
        phase += loopUs * legs;
    bool down = direction == BACKWARDS;
    if (phase >= loopUs) {
        phase -= loopUs;
        down = true;
    }
    // Four beats at 120 bpm last 2000000 us; 500000 us in, a range 0 to 100 gives step 25: frame
    // 25 forwards, 74 backwards.
    const int64 step =
        std::clamp<int64>(int64(std::floor(phase / loopUs * double(frames))), 0, frames - 1);
    return down ? end - 1 - step : start + step;
}
