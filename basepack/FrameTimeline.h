#pragma once
// The movie looper's frame times. Frame n of a timeline is due at
// start + n × period, whatever the time spent decoding or waking, so a clip
// plays at its own rate over any length of show and the pipeline, which
// follows the frame times a source gives, shows each frame once. A timeline
// starts when a clip is chosen; a loop's jump keeps it, and it starts again
// only when the loop falls more than a period behind it (after a pause or a
// stall of the decoder), so the frames missed are not made up in a burst.

#include <OS.h>
#include <SupportDefs.h>

class FrameTimeline
{
public:
    // A timeline whose first frame is due at firstUs.
    void Start(bigtime_t firstUs, bigtime_t periodUs);
    void Clear();
    bool Running() const { return fPeriodUs > 0; }
    bigtime_t Period() const { return fPeriodUs; }

    // When the next frame is due, starting the timeline again at nowUs if
    // that lies more than a period in the past.
    bigtime_t Due(bigtime_t nowUs);
    // The frame that was due has been made; returns when the next one is.
    bigtime_t Advance();

private:
    bigtime_t fStartUs = 0;
    bigtime_t fPeriodUs = 0;
    int64 fFrames = 0;
};
