#pragma once
// What else the pipeline hands every frame it composes: after the output
// plug-in has had it and before the default output window is sent it, on
// the pipeline thread. The frame is the pipeline's and changes at the next
// tick, so a tap copies what it keeps and returns at once: it never waits
// (for a disk, the network or a lock another thread may hold) and
// allocates nothing per frame, or the show would stall with it.
//
// Taps join and leave by message: TC_ADD_TAP and TC_REMOVE_TAP, whose
// reply says that the pipeline will call that tap no more.

#include <OS.h>

class BBitmap;

class FrameTap {
public:
    virtual ~FrameTap() = default;

    // time: when the pipeline began this frame, on the pipeline's clock;
    // frameDurationUs: the pipeline's period at that tick.
    virtual void TakeFrame(const BBitmap* frame, bigtime_t time, bigtime_t frameDurationUs) = 0;
};
