#pragma once
// The frame store's decisions, apart from its threads and decoders: which
// decoded frames it keeps, what it decodes ahead of the reads, and where the
// loops the reads follow jump and land. A plain class, used under the
// store's lock, and tried on made-up streams by its own tests.
//
// The words of the frame store:
// - group: the frames from one key frame up to the next; decoding any frame
//   begins at the first frame of its group (GroupIndex).
// - backward read: a read that stepped one or two frames down to get where
//   it is, as playing backwards does; any other read is a forward read.
// - loop: reads that go over a range [start, end) again and again. Forward
//   loops go up and jump from end - 1 back to start, backward loops go down
//   and jump from start up to end - 1, back-and-forth loops turn at both
//   ends. A loop is told to the track (SetLoop), or learnt from a backward
//   read that went up.
// - jump: that read upward while reading backwards, from the loop's start
//   (where the jump leaves) to near its end (where it lands).
// - floor: the lowest frame a told loop reads, its start. While the reads
//   are at or above it, no frame below it is kept or decoded to be kept.
// - job: a decode ahead of the reads, on a thread of the store's own: from
//   the start of a group up to, not including, the job's end.
// - keep-from: the lowest frame of a decode that is kept; the frames below
//   it are decoded only to get there. The capacity puts it at most
//   capacity - 1 frames below the decode's end, and the floor below it never.
// - landing: the frames a jump lands on and below, from its keep-from up to
//   where the jump lands: a told backward loop's descent, or the part of
//   its group the capacity holds for a learnt one. They are decoded ahead
//   as the reads come down to the jump, and kept until the read after the
//   jump has taken them.
// - park: to have a second decoder decode from the key frame up to the
//   frame an upward loop goes on at after a jump or turn, and wait there to
//   be handed over when the reads get there (ParkedDecoder).
// - capacity: the decoded frames the store may keep at once: the longest
//   group and two more, and room for a told loop's return, within the
//   store's budget, and never below one.
// - a loop that fits: its frames and two more are within the capacity. All
//   its frames are kept, in every mode.
// - return: the frames from a told loop's start up to the next key frame,
//   when they are few (half a group at most). They are kept in
//   every mode, so the reads that come back to the start find them and
//   nothing decodes from the key frame below it; an upward loop parks at
//   the key frame after them instead of at its start.
// - descent: the frames the reads come down through first after a
//   back-and-forth loop's turn at its end, or after a backward loop's jump:
//   as many below the loop's end as the capacity holds beside the return
//   and two frames. Back-and-forth keeps them as its reads go up; a backward
//   loop decodes them ahead as its landing. The group below them is then
//   decoded as the reads come down through them, so no read waits.
// Forward reads keep nothing else but the frame read, and after a leap (a
// read that is not the one after the last) the frames below it in its group,
// which were decoded to get there: reads that go down from there want them.

#include <optional>

#include "MediaDefs.h"
#include "private/GroupIndex.h"

namespace kit_private
{

struct AheadJob {
    int64 groupStart = 0; // where decoding starts; -1: the start of the file
    int64 first = 0;      // the first frame decoded, groupStart or 0
    int64 keepFrom = 0;
    int64 end = 0;

    bool operator==(const AheadJob&) const = default;
    bool Keeps(int64 frame) const { return frame >= keepFrom && frame < end; }
};

// The frames [low, high).
struct FrameRange {
    int64 low = 0;
    int64 high = 0;

    bool Holds(int64 frame) const { return frame >= low && frame < high; }
    int64 Count() const { return high - low; }
};

// What the store holds, as the policy needs to know it.
class StoreContents
{
public:
    virtual ~StoreContents() = default;
    // How many of the frames [from, to) are kept.
    virtual int64 CountKept(int64 from, int64 to) const = 0;
};

class FrameStorePolicy
{
public:
    explicit FrameStorePolicy(const GroupIndex& groups);

    // The memory one frame takes in the decoder's format (0 while unknown)
    // and the budget, in bytes, which together give the capacity.
    void SetBudget(int64 frameBytes, int64 budgetBytes);
    int64 CapacityFrames() const { return fCapacityFrames; }
    int64 CapacityBytes() const { return fCapacityBytes; }

    // Reads will loop over [start, end) as mode says.
    void SetLoop(int64 start, int64 end, media_loop_mode mode);

    // Before frame is read. False when a job under way is not wanted any
    // more: decoding ahead serves backward reads only.
    bool BeforeRead(int64 frame, bool backward);
    // After frame was read.
    void AfterRead(int64 frame);

    // Whether a frame kept is still wanted now that the reads are at readAt;
    // running is the job under way, if any, whose frames are still wanted.
    bool Keeps(int64 kept, int64 readAt, bool backward, const AheadJob* running) const;

    // What to decode ahead after a backward read of frame: the group below
    // first, then the landing of a jump the reads come near. Nothing when
    // all of it is kept; running is the job under way, if any.
    std::optional<AheadJob> AheadAfter(int64 frame, const StoreContents& contents,
                                       const AheadJob* running);

    // The keep-from of the reading thread's own decode up to frame.
    int64 KeepFromForRead(int64 frame, bool backward) const;

    // The frame a second decoder waits at; -1 for none.
    int64 ParkAt() const;
    // The told loop's return and descent; empty when it has none.
    FrameRange Return() const;
    FrameRange Descent() const;
    // The landing kept, inclusive; empty (low > high) when there is none.
    int64 LandingLow() const { return fLandingLow; }
    int64 LandingHigh() const { return fLandingHigh; }

private:
    // Frames below this are not wanted by reads at frame.
    int64 Floor(int64 frame) const { return frame >= fFloor ? fFloor : 0; }
    void UpdateCapacity();
    bool Fits() const;
    // The return the loop would have with a capacity of baseFrames.
    FrameRange ReturnFor(int64 baseFrames) const;
    AheadJob Job(int64 groupStart, int64 end, int64 floor) const;
    // job without the frames at its top that are kept already.
    static AheadJob Trimmed(AheadJob job, const StoreContents& contents);
    bool AllKept(const AheadJob& job, const StoreContents& contents) const;
    void ForgetLanding();

    const GroupIndex fGroups;
    int64 fFrameBytes = 0;
    int64 fBudgetBytes = 0;
    // The capacity without the return's room.
    int64 fBaseFrames;
    int64 fCapacityFrames;
    int64 fCapacityBytes = 0;
    media_loop_mode fLoopMode = B_MEDIA_NO_LOOP;
    int64 fLoopStart = 0;
    int64 fLoopEnd = 0;
    int64 fFloor = 0;
    int64 fLastFrame = -1;
    // The last read was not the one after the read before it.
    bool fLeapt = true;
    // The jump, told or learnt: where it leaves and where it lands.
    int64 fJumpFrom = -1;
    int64 fJumpTo = -1;
    int64 fLandingLow = -1;
    int64 fLandingHigh = -2;
};

} // namespace kit_private
