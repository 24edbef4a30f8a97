#include "FrameClock.h"

#include <algorithm>
#include <cmath>

namespace
{

// How much of a new period measurement, and of the distance to the real
// elapsed time, is taken in at each frame.
constexpr double kPeriodGain = 1.0 / 8;
constexpr double kPullGain = 1.0 / 64;

} // namespace

double FrameClock::Next(bigtime_t nowUs)
{
    if (fStartUs < 0) {
        fStartUs = fLastCallUs = nowUs;
        return 0;
    }
    const double elapsedUs = double(std::max<bigtime_t>(nowUs - fLastCallUs, 1));
    fLastCallUs = nowUs;
    if (fPeriodUs <= 0)
        fPeriodUs = elapsedUs;
    const double periods = std::max(1.0, std::round(elapsedUs / fPeriodUs));
    if (periods == 1)
        fPeriodUs += (elapsedUs - fPeriodUs) * kPeriodGain;
    fTimeUs += periods * fPeriodUs;
    fTimeUs += (double(nowUs - fStartUs) - fTimeUs) * kPullGain;
    return fTimeUs / 1e6;
}
