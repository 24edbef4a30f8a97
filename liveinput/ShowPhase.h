#pragma once
// Where the show's ticks fall against a live stream's frames.
//
// The pipeline ticks one millisecond after the time a source says its next
// frame will be ready, and keeps that phase from then on. A live stream's
// first frames come in a burst and every later one with some jitter, so the
// phase taken at the start can leave each frame waiting most of a period
// for its tick, and a frame a little late misses its tick altogether. This
// follows both, frame by frame: the margin to add to the next frame's time,
// and when the pipeline should align its ticks anew.

#include "SupportDefs.h"

class ShowPhase
{
public:
    // A frame was swapped in at `swapped`; the show took the one before it
    // at `previousTaken` (0: never). period: the stream's own.
    void FrameSwapped(bigtime_t swapped, bigtime_t previousTaken, bigtime_t period);

    // How much later than one period after the last a frame may still come.
    bigtime_t Margin() const;

    // True, once, when the ticks have been off the frames for a while
    // although the show takes one frame a period.
    bool ShouldRealign(bigtime_t now);

private:
    bigtime_t fPeriod = 0;
    bigtime_t fLastSwap = 0;
    bigtime_t fJitter = 0;
    bigtime_t fLastTake = 0;
    bigtime_t fTakeInterval = 0;
    bool fRealigned = false;
    bigtime_t fLastRealign = 0;
    int fOffFrames = 0;
};
