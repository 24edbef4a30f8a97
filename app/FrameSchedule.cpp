/*
 * Works out tick times from the two stored timelines. NextTick takes the leader's frames one
 * period at a time until AimFor gives a tick that is not too early. FirstAtOrAfter divides by the
 * period, so it needs a known timeline.
 */
#include "FrameSchedule.h"

#include <algorithm>

bigtime_t SourceTimeline::FirstAtOrAfter(bigtime_t t) const
{
    if (nextUs >= t)
        return nextUs;
    // Rounds up: with a next time of 1000, a period of 400 and t at 1900, 1299 / 400 is 3, which
    // gives 2200.
    const bigtime_t periods = (t - nextUs + periodUs - 1) / periodUs;
    return nextUs + periods * periodUs;
}

void FrameSchedule::Observe(int32 slot, bigtime_t nextUs, bigtime_t periodUs)
{
    fTimelines[slot] = SourceTimeline{nextUs, periodUs};
    if (!fTimelines[slot].Known())
        Forget(slot);
}

void FrameSchedule::Forget(int32 slot)
{
    fTimelines[slot] = SourceTimeline{};
}

int32 FrameSchedule::Leader() const
{
    const bool known0 = fTimelines[0].Known();
    const bool known1 = fTimelines[1].Known();
    if (known0 && known1)
        return fTimelines[0].periodUs < fTimelines[1].periodUs ? 0 : 1;
    return known1 ? 1 : known0 ? 0 : -1;
}

FrameSchedule::Aim FrameSchedule::AimFor(int32 leader, bigtime_t frameUs) const
{
    const bigtime_t period = fTimelines[leader].periodUs;
    bigtime_t from = frameUs, to = frameUs + period;
    const SourceTimeline& other = fTimelines[1 - leader];
    if (other.Known() && (other.periodUs - period) * 100 <= period * kSameRatePercent) {
        const bigtime_t due = other.FirstAtOrAfter(frameUs + 1);
        if (due < to) {
            // Keeps the longer part: between 0 and 40000 with the other frame due at 10000, the
            // tick goes to 25000, midway from 10000 to 40000.
            if (due - from > to - due)
                to = due;
            else
                from = due;
        }
    }
    return Aim{from + (to - from) / 2, to};
}

FrameSchedule::Aim FrameSchedule::NextTick(bigtime_t notBeforeUs) const
{
    const int32 leader = Leader();
    const SourceTimeline& timeline = fTimelines[leader];
    // A frame's tick comes within its period, and never for a frame before
    // the leader's next one: those were shown.
    bigtime_t frame =
        std::max(timeline.nextUs, timeline.FirstAtOrAfter(notBeforeUs - timeline.periodUs));
    while (AimFor(leader, frame).tickUs < notBeforeUs)
        frame += timeline.periodUs;
    return AimFor(leader, frame);
}
