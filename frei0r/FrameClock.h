#pragma once
// The time a filter or mixer gives f0r_update, in seconds since its first
// frame. The pipeline calls an effect once per tick, but at a moment that
// wanders with the work done before it in the frame; the clock advances by
// whole tick periods instead, so an effect that moves with time moves
// evenly. The period is learnt from the calls, a skipped tick counts as two
// periods, and a slow pull towards the real elapsed time keeps the clock
// from drifting away from it.

#include "SupportDefs.h"

class FrameClock
{
public:
    // nowUs: system time of the call. Returns the frame's time in seconds.
    double Next(bigtime_t nowUs);

private:
    bigtime_t fStartUs = -1;
    bigtime_t fLastCallUs = 0;
    double fTimeUs = 0;
    double fPeriodUs = 0;
};
