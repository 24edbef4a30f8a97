#pragma once
// Where the frame timer's ticks go while it follows the sources' timelines.
//
// A source's timeline is the time of its next frame and its period: the
// frames after that one follow at next + k × period. The ticks keep to the
// timeline of the fastest source, the leader, one tick for each of its
// frames, so that however long the show runs each of its frames is made into
// exactly one output frame; a timer that kept a whole-millisecond interval
// instead would slide against it and repeat or skip a frame every few
// seconds.
//
// A tick goes in the middle of its frame's time on screen, where a source
// that puts its frame in place late and a tick that arrives late both have
// the most room before they show the wrong frame. When the other source has
// the same rate (to within kSameRatePercent), its frames cut the leader's
// time in two, and the tick goes in the middle of the longer part, so both
// are shown once per frame whatever their phases. A source of a slower rate
// passes through the ticks now and then and is shown once or twice per
// frame, never missed.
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
    // How long after a frame the resync tick comes.
    static constexpr bigtime_t kOffsetUs = 1000;
    static constexpr bigtime_t kSameRatePercent = 2;

    struct Aim {
        bigtime_t tickUs;
        // The tick shows the frames it was aimed at until then, when a
        // source's next frame is due.
        bigtime_t lastUs;
    };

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
    Aim NextTick(bigtime_t notBeforeUs) const;

private:
    // The tick that shows the leader's frame due at frameUs.
    Aim AimFor(int32 leader, bigtime_t frameUs) const;

    SourceTimeline fTimelines[2];
};
