#include "private/FrameStorePolicy.h"

#include <algorithm>
#include <climits>

namespace kit_private
{

FrameStorePolicy::FrameStorePolicy(const GroupIndex& groups)
    : fGroups(groups), fCapacityFrames(groups.LongestGroup() + 2)
{
}

void FrameStorePolicy::SetBudget(int64 frameBytes, int64 budgetBytes)
{
    if (frameBytes <= 0) {
        fCapacityFrames = fGroups.LongestGroup() + 2;
        fCapacityBytes = budgetBytes;
        return;
    }
    int64 group = (fGroups.LongestGroup() + 2) * frameBytes;
    fCapacityBytes = std::max(std::min(budgetBytes, group), frameBytes);
    fCapacityFrames = std::max<int64>(fCapacityBytes / frameBytes, 1);
}

void FrameStorePolicy::ForgetLanding()
{
    fLandingLow = -1;
    fLandingHigh = -2;
}

void FrameStorePolicy::SetLoop(int64 start, int64 end, media_loop_mode mode)
{
    int64 count = fGroups.CountFrames();
    start = std::clamp<int64>(start, 0, count);
    end = std::clamp<int64>(end, start, count);
    fLoopMode = end - start >= 2 ? mode : B_MEDIA_NO_LOOP;
    fFloor = fLoopMode == B_MEDIA_NO_LOOP ? 0 : start;
    fJumpFrom = fJumpTo = -1;
    ForgetLanding();
    if (fLoopMode == B_MEDIA_LOOP_BACKWARD) {
        fJumpFrom = start;
        fJumpTo = end - 1;
    }
    bool upward = fLoopMode == B_MEDIA_LOOP_FORWARD || fLoopMode == B_MEDIA_LOOP_BACK_AND_FORTH;
    fParkAt = upward ? start : -1;
}

bool FrameStorePolicy::BeforeRead(int64 frame, bool backward)
{
    if (!backward)
        return false;
    // Going up while reading backwards, without a told loop: a loop going
    // back to its end, which will jump the same way again.
    if (fLoopMode == B_MEDIA_NO_LOOP && fLastFrame >= 0 && frame > fLastFrame + 1) {
        fJumpFrom = fLastFrame;
        fJumpTo = frame;
    }
    return true;
}

void FrameStorePolicy::AfterRead(int64 frame)
{
    fLastFrame = frame;
    if (frame == fLandingHigh)
        ForgetLanding();
}

bool FrameStorePolicy::Keeps(int64 kept, int64 readAt, bool backward, const AheadJob* running) const
{
    // Forward reads keep the group before theirs while they read its
    // successor's key frame: a turn at a key frame goes back into it. They
    // keep the frames above them too, which a loop comes back to; the
    // capacity bounds them all. Backward reads keep what is below them.
    int64 low = backward
                    ? Floor(readAt)
                    : std::max<int64>(fGroups.GroupStartFor(std::max<int64>(readAt - 1, 0)), 0);
    if (kept < low)
        return false;
    if (!backward || kept <= readAt)
        return true;
    return (running && running->Keeps(kept)) || (kept >= fLandingLow && kept <= fLandingHigh);
}

AheadJob FrameStorePolicy::Job(int64 groupStart, int64 end, int64 floor) const
{
    AheadJob job;
    job.groupStart = groupStart;
    job.first = std::max<int64>(groupStart, 0);
    job.keepFrom = std::max({job.first, end - fCapacityFrames + 1, floor});
    job.end = end;
    return job;
}

bool FrameStorePolicy::AllKept(const AheadJob& job, const StoreContents& contents) const
{
    return contents.CountKept(job.keepFrom, job.end) >= job.end - job.keepFrom;
}

std::optional<AheadJob> FrameStorePolicy::AheadAfter(int64 frame, const StoreContents& contents,
                                                     const AheadJob* running)
{
    int64 group = fGroups.GroupStartFor(frame);
    bool jumpAhead = fJumpFrom >= 0 && frame >= fJumpFrom && fJumpTo < fGroups.CountFrames();
    int64 jumpGroup = jumpAhead ? fGroups.GroupStartFor(fJumpFrom) : INT64_MIN;
    // Reads that jump up from this group never go below it.
    int64 previous = -1;
    bool below = jumpGroup != group && group > Floor(frame) && group > 0 &&
                 fGroups.PreviousGroupStart(group, &previous);
    // The group below first: it is needed before the landing is.
    if (below) {
        AheadJob job = Job(previous, group, Floor(frame));
        if ((running && *running == job) || !AllKept(job, contents))
            return job;
    }
    bool nearJump = jumpAhead && (jumpGroup == group || (below && jumpGroup == previous));
    if (!nearJump) {
        ForgetLanding();
        return std::nullopt;
    }
    // The reads after the jump stay above the floor as well: a landing kept
    // below it would be released at once and decoded again at every read.
    AheadJob landing = Job(fGroups.GroupStartFor(fJumpTo), fJumpTo + 1, Floor(fJumpTo));
    fLandingLow = landing.keepFrom;
    fLandingHigh = fJumpTo;
    if ((running && *running == landing) || !AllKept(landing, contents))
        return landing;
    return std::nullopt;
}

int64 FrameStorePolicy::KeepFromForRead(int64 frame, bool backward) const
{
    int64 first = std::max<int64>(fGroups.GroupStartFor(frame), 0);
    if (!backward)
        return first;
    return std::max({first, frame - fCapacityFrames + 1, Floor(frame)});
}

} // namespace kit_private
