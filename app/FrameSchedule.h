#pragma once
// Where the frame timer's ticks go while it follows the sources' timelines.
//
// A source's timeline is the time of its next frame and its period: the
// frames after that one follow at next + k × period. The ticks keep to the
// timeline of the fastest source, the leader, one millisecond after each of
// its frames, so that however long the show runs each of its frames is made
// into exactly one output frame; a timer that kept a whole-millisecond
// interval instead would slide against it and repeat or skip a frame every
// few seconds. A tick also waits until one millisecond after the frame of
// any other source that falls due in the first half of the leader's period,
// so two sources of one rate are both shown once per frame, whatever their
// phases; a source of a slower rate passes through that half period now and
// then and is shown once or twice per frame, never missed.
//
// Pure arithmetic on the pipeline's clock; the pipeline feeds it what the
// sources say and asks where the next tick goes.

#include <OS.h>
#include <SupportDefs.h>

struct SourceTimeline {
    bigtime_t nextUs = 0;   // the next frame's time; 0 while unknown
    bigtime_t periodUs = 0; // 0 while unknown

    bool Known() const { return nextUs > 0 && periodUs > 0; }
    // The first frame time at or after t.
    bigtime_t FirstAtOrAfter(bigtime_t t) const;
};

class FrameSchedule
{
public:
    static constexpr bigtime_t kOffsetUs = 1000;

    // What source slot 0 or 1 said on this tick; an unknown timeline (a time
    // or period of 0) takes the slot out.
    void Observe(int32 slot, bigtime_t nextUs, bigtime_t periodUs);
    void Forget(int32 slot);

    // The slot with the shortest known period, ties going to slot 1 as the
    // pipeline's choice does; -1 when neither slot has a timeline.
    int32 Leader() const;
    const SourceTimeline& Timeline(int32 slot) const { return fTimelines[slot]; }

    // The first tick at or after notBeforeUs that follows the leader's
    // timeline; the leader must be known.
    bigtime_t NextTick(bigtime_t notBeforeUs) const;

private:
    // The tick that shows the leader's frame due at frameUs.
    bigtime_t TickFor(int32 leader, bigtime_t frameUs) const;

    SourceTimeline fTimelines[2];
};
