#include "ShowPhase.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// The pipeline's own step from a source's frame time to its tick.
constexpr bigtime_t kTickOffset = 1000;
constexpr int kOffFramesToRealign = 8;
// Each realignment costs the show one tick: not more often than this.
constexpr bigtime_t kRealignSpacing = 3000000;

} // namespace

void ShowPhase::FrameSwapped(bigtime_t swapped, bigtime_t previousTaken, bigtime_t period)
{
    fPeriod = period;
    if (fLastSwap > 0) {
        bigtime_t deviation = std::min<bigtime_t>(std::llabs(swapped - fLastSwap - period), period);
        fJitter = (fJitter * 7 + deviation) / 8;
    }
    bool off = true;
    if (previousTaken > 0 && fLastSwap > 0) {
        if (fLastTake > 0) {
            bigtime_t interval = previousTaken - fLastTake;
            fTakeInterval = fTakeInterval == 0 ? interval : (fTakeInterval * 7 + interval) / 8;
        }
        fLastTake = previousTaken;
        off = previousTaken - fLastSwap > Margin() + kTickOffset + period / 4;
    }
    // Only when the show ticks at the stream's rate is the phase ours to fix.
    bool paced = std::llabs(fTakeInterval - period) * 10 < period;
    fOffFrames = off && paced ? fOffFrames + 1 : 0;
    fLastSwap = swapped;
}

bigtime_t ShowPhase::Margin() const
{
    return std::min(2 * fJitter + 500, fPeriod / 4);
}

bool ShowPhase::ShouldRealign(bigtime_t now)
{
    if (fOffFrames < kOffFramesToRealign || (fRealigned && now - fLastRealign < kRealignSpacing))
        return false;
    fRealigned = true;
    fLastRealign = now;
    fOffFrames = 0;
    return true;
}
