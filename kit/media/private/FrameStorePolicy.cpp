#include "private/FrameStorePolicy.h"

#include <algorithm>
#include <climits>

namespace kit_private
{

FrameStorePolicy::FrameStorePolicy(const GroupIndex& groups)
    : fGroups(groups), fBaseFrames(groups.LongestGroup() + 2),
      fCapacityFrames(groups.LongestGroup() + 2)
{
}

void FrameStorePolicy::SetBudget(int64 frameBytes, int64 budgetBytes)
{
    fFrameBytes = frameBytes;
    fBudgetBytes = budgetBytes;
    UpdateCapacity();
}

void FrameStorePolicy::UpdateCapacity()
{
    // A group and two frames, for the reads and the decoder ahead, and room
    // for the return beside them.
    int64 group = fGroups.LongestGroup() + 2;
    if (fFrameBytes <= 0) {
        fBaseFrames = group;
        fCapacityFrames = group + (Fits() ? 0 : ReturnFor(fBaseFrames).Count());
        fCapacityBytes = fBudgetBytes;
        return;
    }
    int64 baseBytes = std::max(std::min(fBudgetBytes, group * fFrameBytes), fFrameBytes);
    fBaseFrames = std::max<int64>(baseBytes / fFrameBytes, 1);
    int64 wanted = group + (Fits() ? 0 : ReturnFor(fBaseFrames).Count());
    fCapacityBytes = std::max(std::min(fBudgetBytes, wanted * fFrameBytes), fFrameBytes);
    fCapacityFrames = std::max<int64>(fCapacityBytes / fFrameBytes, 1);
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
    fLoopStart = fLoopMode == B_MEDIA_NO_LOOP ? 0 : start;
    fLoopEnd = fLoopMode == B_MEDIA_NO_LOOP ? 0 : end;
    fFloor = fLoopStart;
    fJumpFrom = fJumpTo = -1;
    ForgetLanding();
    if (fLoopMode == B_MEDIA_LOOP_BACKWARD) {
        fJumpFrom = start;
        fJumpTo = end - 1;
    }
    UpdateCapacity();
}

bool FrameStorePolicy::Fits() const
{
    return fLoopMode != B_MEDIA_NO_LOOP && fLoopEnd - fLoopStart + 2 <= fBaseFrames;
}

FrameRange FrameStorePolicy::ReturnFor(int64 baseFrames) const
{
    if (fLoopMode == B_MEDIA_NO_LOOP || fGroups.GroupStartFor(fLoopStart) == fLoopStart)
        return {};
    FrameRange range{fLoopStart, std::min(fGroups.NextGroupStart(fLoopStart), fLoopEnd)};
    return range.Count() * 2 <= baseFrames ? range : FrameRange{};
}

FrameRange FrameStorePolicy::Return() const
{
    if (Fits())
        return {fLoopStart, fLoopEnd};
    // Reads that go down need room for a group beside it, else they would
    // wait; forward reads need none.
    FrameRange range = ReturnFor(fBaseFrames);
    if (fLoopMode == B_MEDIA_LOOP_FORWARD)
        return range.Count() * 2 <= fCapacityFrames ? range : FrameRange{};
    return fCapacityFrames - fBaseFrames >= range.Count() ? range : FrameRange{};
}

FrameRange FrameStorePolicy::Descent() const
{
    if (fLoopMode != B_MEDIA_LOOP_BACKWARD && fLoopMode != B_MEDIA_LOOP_BACK_AND_FORTH)
        return {};
    if (Fits())
        return {fLoopStart, fLoopEnd};
    int64 room = std::max<int64>(fCapacityFrames - Return().Count() - 2, 0);
    return {std::max(fLoopStart, fLoopEnd - room), fLoopEnd};
}

int64 FrameStorePolicy::ParkAt() const
{
    if (fLoopMode != B_MEDIA_LOOP_FORWARD && fLoopMode != B_MEDIA_LOOP_BACK_AND_FORTH)
        return -1;
    if (Fits())
        return -1;
    FrameRange back = Return();
    if (back.Count() == 0)
        return fLoopStart;
    return back.high < fLoopEnd ? back.high : -1;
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
    fLeapt = frame != fLastFrame + 1;
    fLastFrame = frame;
    if (frame == fLandingHigh)
        ForgetLanding();
}

bool FrameStorePolicy::Keeps(int64 kept, int64 readAt, bool backward, const AheadJob* running) const
{
    if (Return().Holds(kept))
        return true;
    // Forward reads keep only what a loop comes back to, so playing forwards
    // holds no group of frames.
    if (!backward)
        return kept == readAt || (fLoopMode == B_MEDIA_LOOP_BACK_AND_FORTH && Descent().Holds(kept)) ||
               (fLeapt && kept < readAt && kept >= fGroups.GroupStartFor(readAt));
    // Backward reads keep what is below them.
    if (kept < Floor(readAt))
        return false;
    if (kept <= readAt)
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

AheadJob FrameStorePolicy::Trimmed(AheadJob job, const StoreContents& contents)
{
    while (job.end > job.keepFrom && contents.CountKept(job.end - 1, job.end) > 0)
        job.end--;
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
    // First the bottom of the reads' own group, when the frames kept under
    // them stop short of it (a descent that does not reach the key frame):
    // no read then waits for a key frame's decode, which alone can take
    // several periods. Reads with nothing kept under them decode their
    // group themselves.
    const int64 bottom = std::max({group, int64(0), Floor(frame)});
    int64 lowestKept = frame;
    while (lowestKept > bottom && contents.CountKept(lowestKept - 1, lowestKept) > 0)
        lowestKept--;
    if (lowestKept < frame && lowestKept > bottom) {
        AheadJob own = Job(group, lowestKept, Floor(frame));
        if ((running && *running == own) || !AllKept(own, contents))
            return own;
    }
    // The group below next: it is needed before the landing is. The frames
    // at its top that are kept already, a descent's, are not decoded again.
    if (below) {
        AheadJob whole = Job(previous, group, Floor(frame));
        if (running && *running == whole)
            return whole;
        AheadJob job = Trimmed(whole, contents);
        if ((running && *running == job) || !AllKept(job, contents))
            return job;
    }
    bool nearJump = jumpAhead && (jumpGroup == group || (below && jumpGroup == previous));
    if (!nearJump) {
        ForgetLanding();
        return std::nullopt;
    }
    // A told loop lands on its descent, which may begin in the group below
    // the jump's. The reads after the jump stay above the floor as well: a
    // landing kept below it would be released at once and decoded again at
    // every read.
    FrameRange descent = Descent();
    bool told = descent.Count() > 0;
    AheadJob landing =
        Job(fGroups.GroupStartFor(told ? descent.low : fJumpTo), fJumpTo + 1, Floor(fJumpTo));
    if (told)
        landing.keepFrom = std::max(landing.keepFrom, descent.low);
    fLandingLow = landing.keepFrom;
    fLandingHigh = fJumpTo;
    if (running && *running == landing)
        return landing;
    landing = Trimmed(landing, contents);
    if ((running && *running == landing) || !AllKept(landing, contents))
        return landing;
    return std::nullopt;
}

int64 FrameStorePolicy::KeepFromForRead(int64 frame, bool backward) const
{
    int64 first = std::max<int64>(fGroups.GroupStartFor(frame), 0);
    if (!backward)
        return frame == fLastFrame + 1 ? frame : first;
    return std::max({first, frame - fCapacityFrames + 1, Floor(frame)});
}

} // namespace kit_private
