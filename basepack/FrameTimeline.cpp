/*
 * Works out frame times from a start, a period and a frame count, so one late frame does not shift
 * the next.
 */
#include "FrameTimeline.h"

void FrameTimeline::Start(bigtime_t firstUs, bigtime_t periodUs)
{
    fStartUs = firstUs;
    fPeriodUs = periodUs;
    fFrames = 0;
}

void FrameTimeline::Clear()
{
    Start(0, 0);
}

bigtime_t FrameTimeline::Due(bigtime_t nowUs)
{
    const bigtime_t due = fStartUs + fFrames * fPeriodUs;
    // Being exactly one period late keeps the timeline.
    if (nowUs - due > fPeriodUs) {
        Start(nowUs, fPeriodUs);
        return nowUs;
    }
    return due;
}

bigtime_t FrameTimeline::Advance()
{
    fFrames++;
    return fStartUs + fFrames * fPeriodUs;
}
