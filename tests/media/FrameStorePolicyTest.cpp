// The frame store's policy on made-up streams, without decoders: which frames
// it keeps, what it decodes ahead and where loops land, case by case, and
// whole loops played against a store that does what the policy asks at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "private/FrameStorePolicy.h"

namespace
{

using kit_private::AheadJob;
using kit_private::FrameStorePolicy;
using kit_private::GroupIndex;

constexpr int64 kFrames = 60;
constexpr int64 kGroup = 12;

// Key frames every 12 frames: groups start at 0, 12, 24, 36 and 48.
GroupIndex Groups(int64 frames = kFrames, int64 group = kGroup, int64 firstKey = 0)
{
    std::vector<int64> keys;
    for (int64 f = firstKey; f < frames; f += group)
        keys.push_back(f);
    return GroupIndex(keys, frames);
}

class KeptFrames : public kit_private::StoreContents
{
public:
    int64 CountKept(int64 from, int64 to) const override
    {
        return std::count_if(frames.begin(), frames.end(),
                             [&](int64 f) { return f >= from && f < to; });
    }
    std::set<int64> frames;
};

std::string JobText(const std::optional<AheadJob>& job)
{
    if (!job)
        return "none";
    return std::to_string(job->groupStart) + ":" + std::to_string(job->keepFrom) + "-" +
           std::to_string(job->end);
}

TEST(GroupIndexTest, GroupsStartAtKeyFrames)
{
    GroupIndex groups = Groups();
    EXPECT_EQ(groups.CountFrames(), kFrames);
    EXPECT_EQ(groups.LongestGroup(), kGroup);
    EXPECT_EQ(groups.GroupStartFor(0), 0);
    EXPECT_EQ(groups.GroupStartFor(11), 0);
    EXPECT_EQ(groups.GroupStartFor(12), 12);
    EXPECT_EQ(groups.GroupStartFor(59), 48);
    int64 previous = -7;
    EXPECT_TRUE(groups.PreviousGroupStart(24, &previous));
    EXPECT_EQ(previous, 12);
    EXPECT_FALSE(groups.PreviousGroupStart(0, &previous));

    // Without a key frame at 0, the frames before the first one decode from the file's start.
    GroupIndex late({5, 30, 5, 99}, 40);
    EXPECT_EQ(late.GroupStartFor(3), -1);
    EXPECT_EQ(late.GroupStartFor(5), 5);
    EXPECT_EQ(late.LongestGroup(), 25);
    EXPECT_TRUE(late.PreviousGroupStart(5, &previous));
    EXPECT_EQ(previous, -1);
}

TEST(FrameStorePolicyTest, CapacityIsALongestGroupAndTwoWithinTheBudget)
{
    GroupIndex groups = Groups();
    struct Case {
        int64 frameBytes, budgetBytes, frames, bytes;
    } cases[] = {
        {0, 5000, kGroup + 2, 5000}, // frame size not known yet
        {100, 1 << 20, kGroup + 2, (kGroup + 2) * 100},
        {100, 550, 5, 550}, // budget below a group
        {100, 50, 1, 100},  // never below one frame
    };
    for (const Case& c : cases) {
        FrameStorePolicy policy(groups);
        policy.SetBudget(c.frameBytes, c.budgetBytes);
        EXPECT_EQ(policy.CapacityFrames(), c.frames) << c.frameBytes << " " << c.budgetBytes;
        EXPECT_EQ(policy.CapacityBytes(), c.bytes) << c.frameBytes << " " << c.budgetBytes;
    }
}

TEST(FrameStorePolicyTest, LoopsParkWhereTheyGoOnUpward)
{
    GroupIndex groups = Groups();
    struct Case {
        media_loop_mode mode;
        int64 start, end, parkAt;
    } cases[] = {
        // After the return, 20 to 23, at the key frame.
        {B_MEDIA_LOOP_FORWARD, 20, 46, 24},
        {B_MEDIA_LOOP_BACK_AND_FORTH, 20, 46, 24},
        // A return of more than half a group is not kept.
        {B_MEDIA_LOOP_FORWARD, 14, 46, 14},
        {B_MEDIA_LOOP_BACKWARD, 20, 46, -1},
        {B_MEDIA_NO_LOOP, 20, 46, -1},
        {B_MEDIA_LOOP_FORWARD, 20, 21, -1}, // a single frame loops nowhere
        {B_MEDIA_LOOP_FORWARD, -5, 30, 0},
        {B_MEDIA_LOOP_FORWARD, 70, 90, -1}, // clamped to the end: empty
    };
    for (const Case& c : cases) {
        FrameStorePolicy policy(groups);
        policy.SetLoop(c.start, c.end, c.mode);
        EXPECT_EQ(policy.ParkAt(), c.parkAt) << c.mode << " " << c.start << " " << c.end;
    }
}

TEST(FrameStorePolicyTest, KeptFramesFollowTheReads)
{
    GroupIndex groups = Groups();
    const AheadJob job{12, 12, 14, 24};
    struct Case {
        const char* what;
        int64 loopStart, loopEnd;
        media_loop_mode mode;
        int64 readAt;
        bool backward;
        const AheadJob* running;
        std::vector<int64> kept, dropped;
        // The read is no step from the one before.
        bool leap = false;
    } cases[] = {
        {"a forward leap keeps what was decoded below it in its group",
         0,
         0,
         B_MEDIA_NO_LOOP,
         30,
         false,
         nullptr,
         {24, 29, 30},
         {23, 31},
         true},
        {"forward keeps only the frame read",
         0,
         0,
         B_MEDIA_NO_LOOP,
         30,
         false,
         nullptr,
         {30},
         {0, 23, 24, 29, 31, 59}},
        {"back and forth keeps its return and its descent going up",
         10,
         50,
         B_MEDIA_LOOP_BACK_AND_FORTH,
         45,
         false,
         nullptr,
         {10, 11, 38, 44, 45, 49},
         {9, 12, 30, 37}},
        {"a loop that fits keeps all its frames",
         20,
         30,
         B_MEDIA_LOOP_FORWARD,
         25,
         false,
         nullptr,
         {20, 24, 29},
         {19, 30}},
        {"a backward loop keeps its return below the floor's reads",
         10,
         50,
         B_MEDIA_LOOP_BACKWARD,
         30,
         true,
         nullptr,
         {10, 11, 30},
         {9, 31}},
        {"backward keeps what is below",
         0,
         0,
         B_MEDIA_NO_LOOP,
         30,
         true,
         nullptr,
         {0, 29, 30},
         {31, 40}},
        {"backward in a told loop keeps down to its start",
         20,
         50,
         B_MEDIA_LOOP_BACKWARD,
         30,
         true,
         nullptr,
         {20, 30},
         {0, 19, 31}},
        {"below a loop's start the floor is gone",
         20,
         50,
         B_MEDIA_LOOP_BACKWARD,
         10,
         true,
         nullptr,
         {0, 10},
         {11}},
        {"the job's kept frames above stay",
         0,
         0,
         B_MEDIA_NO_LOOP,
         18,
         true,
         &job,
         {14, 18, 20, 23},
         {24, 30}},
    };
    for (const Case& c : cases) {
        FrameStorePolicy policy(groups);
        policy.SetBudget(100, 1 << 20);
        policy.SetLoop(c.loopStart, c.loopEnd, c.mode);
        if (!c.leap)
            policy.AfterRead(c.readAt + (c.backward ? 1 : -1));
        policy.AfterRead(c.readAt);
        for (int64 f : c.kept)
            EXPECT_TRUE(policy.Keeps(f, c.readAt, c.backward, c.running)) << c.what << ": " << f;
        for (int64 f : c.dropped)
            EXPECT_FALSE(policy.Keeps(f, c.readAt, c.backward, c.running)) << c.what << ": " << f;
    }
}

TEST(FrameStorePolicyTest, BackwardReadsDecodeTheGroupBelowThenTheLanding)
{
    GroupIndex groups = Groups();
    struct Case {
        const char* what;
        int64 loopStart, loopEnd; // a told backward loop, or none when equal
        int64 readAt;
        std::vector<int64> kept;
        int64 capacityFrames;
        std::string job;
        int64 landingLow, landingHigh;
    } cases[] = {
        {"the group below", 0, 0, 30, {}, 14, "12:12-24", -1, -2},
        {"nothing below the first group", 0, 0, 5, {}, 14, "none", -1, -2},
        {"the group below is kept already",
         0,
         0,
         30,
         {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23},
         14,
         "none",
         -1,
         -2},
        {"a small capacity keeps its top", 0, 0, 30, {}, 5, "12:20-24", -1, -2},
        {"the group below, down to the loop's start", 20, 50, 30, {}, 14, "12:20-24", -1, -2},
        {"no landing far from the jump", 20, 50, 49, {}, 14, "36:36-48", -1, -2},
        {"the landing, the loop's descent, once the group below is kept",
         20,
         50,
         25,
         {20, 21, 22, 23},
         14,
         "36:38-50",
         38,
         49},
        {"the landing from the jump's own group", 20, 50, 21, {}, 14, "36:38-50", 38, 49},
        {"a landing kept already",
         20,
         50,
         21,
         {38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49},
         14,
         "none",
         38,
         49},
        {"the top of a landing kept already is not decoded again",
         20,
         50,
         21,
         {44, 45, 46, 47, 48, 49},
         14,
         "36:38-44",
         38,
         49},
        {"the group below not again where a descent is kept",
         20,
         50,
         49,
         {38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48},
         14,
         "36:36-38",
         -1,
         -2},
        {"a landing wider than the capacity", 20, 58, 21, {}, 5, "48:55-58", 55, 57},
        {"the bottom of the reads' own group, under kept frames that stop short of it",
         0,
         0,
         30,
         {27, 28, 29, 30},
         14,
         "24:24-27",
         -1,
         -2},
    };
    for (const Case& c : cases) {
        FrameStorePolicy policy(groups);
        policy.SetBudget(100, c.capacityFrames * 100);
        if (c.loopEnd > c.loopStart)
            policy.SetLoop(c.loopStart, c.loopEnd, B_MEDIA_LOOP_BACKWARD);
        KeptFrames contents;
        contents.frames.insert(c.kept.begin(), c.kept.end());
        EXPECT_TRUE(policy.BeforeRead(c.readAt, true));
        policy.AfterRead(c.readAt);
        EXPECT_EQ(JobText(policy.AheadAfter(c.readAt, contents, nullptr)), c.job) << c.what;
        EXPECT_EQ(policy.LandingLow(), c.landingLow) << c.what;
        EXPECT_EQ(policy.LandingHigh(), c.landingHigh) << c.what;
    }
}

TEST(FrameStorePolicyTest, AJobUnderWayIsAskedForAgainNotReplaced)
{
    FrameStorePolicy policy(Groups());
    policy.SetBudget(100, 1 << 20);
    KeptFrames contents;
    contents.frames = {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    const AheadJob running{12, 12, 12, 24};
    // All of it is kept, yet it is still under way: it stays the job.
    EXPECT_EQ(JobText(policy.AheadAfter(30, contents, &running)), "12:12-24");
}

TEST(FrameStorePolicyTest, ForwardReadsWantNothingAhead)
{
    FrameStorePolicy policy(Groups());
    EXPECT_FALSE(policy.BeforeRead(30, false));
    EXPECT_TRUE(policy.BeforeRead(29, true));
}

TEST(FrameStorePolicyTest, AJumpUpWhileReadingBackwardsIsLearnt)
{
    FrameStorePolicy policy(Groups());
    policy.SetBudget(100, 1 << 20);
    KeptFrames contents;
    for (int64 f : {42, 41, 40}) {
        policy.BeforeRead(f, true);
        policy.AfterRead(f);
    }
    // Up to 50 after 40: the loop will jump from 40 to 50 again.
    policy.BeforeRead(50, true);
    policy.AfterRead(50);
    for (int64 f = 36; f < 48; f++)
        contents.frames.insert(f);
    EXPECT_EQ(JobText(policy.AheadAfter(41, contents, nullptr)), "48:48-51");
    EXPECT_EQ(policy.LandingHigh(), 50);
    // The read of the landing ends it.
    policy.AfterRead(50);
    EXPECT_GT(policy.LandingLow(), policy.LandingHigh());
}

TEST(FrameStorePolicyTest, KeepFromOfTheReadersOwnDecode)
{
    GroupIndex groups = Groups(kFrames, kGroup, 5);
    struct Case {
        int64 frame;
        bool backward;
        int64 capacityFrames;
        int64 loopStart;
        int64 keepFrom;
    } cases[] = {
        {30, false, 14, 0, 29},                       // a forward leap: from the group's start
        {30, true, 14, 0, 29},  {40, true, 5, 0, 36}, // the capacity keeps the top of the group
        {40, true, 14, 35, 35},                       // not below a loop's start
        {3, true, 14, 0, 0},                          // before the first key frame
    };
    for (const Case& c : cases) {
        FrameStorePolicy policy(groups);
        policy.SetBudget(100, c.capacityFrames * 100);
        if (c.loopStart > 0)
            policy.SetLoop(c.loopStart, kFrames, B_MEDIA_LOOP_BACKWARD);
        EXPECT_EQ(policy.KeepFromForRead(c.frame, c.backward), c.keepFrom) << c.frame;
    }
    // Forward after the frame before: the frame alone.
    FrameStorePolicy policy(groups);
    policy.AfterRead(29);
    EXPECT_EQ(policy.KeepFromForRead(30, false), 30);
}

// A store that does at once what the policy asks: the job ahead decodes as
// far as the capacity lets it between two reads, as a decoder ahead that is
// faster than the reads would.
class InstantStore
{
public:
    InstantStore(const GroupIndex& groups, int64 capacityFrames) : fPolicy(groups)
    {
        fPolicy.SetBudget(1, capacityFrames);
    }
    FrameStorePolicy& Policy() { return fPolicy; }

    // Serves one read; false when the reader had to decode it itself.
    bool Read(int64 frame, bool backward)
    {
        if (!fPolicy.BeforeRead(frame, backward))
            fJob.reset();
        Work();
        bool found = fKept.frames.count(frame) != 0;
        if (!found) {
            fJob.reset();
            int64 keepFrom = fPolicy.KeepFromForRead(frame, backward);
            for (int64 f = keepFrom; f <= frame; f++)
                Keep(f);
        }
        fPolicy.AfterRead(frame);
        const AheadJob* running = fJob ? &*fJob : nullptr;
        for (auto it = fKept.frames.begin(); it != fKept.frames.end();) {
            if (fPolicy.Keeps(*it, frame, backward, running))
                ++it;
            else
                it = fKept.frames.erase(it);
        }
        if (backward) {
            std::optional<AheadJob> job = fPolicy.AheadAfter(frame, fKept, running);
            if (job && (!fJob || !(*job == *fJob))) {
                fJob = job;
                fNext = job->keepFrom;
                // It decodes from its group's start to get to its keep-from.
                fAheadDecodes += job->keepFrom - job->first;
            }
        }
        fPeak = std::max<int64>(fPeak, (int64)fKept.frames.size());
        return found;
    }
    int64 Peak() const { return fPeak; }
    int64 AheadDecodes() const { return fAheadDecodes; }

private:
    void Keep(int64 frame)
    {
        if ((int64)fKept.frames.size() >= fPolicy.CapacityFrames())
            fKept.frames.erase(fKept.frames.begin());
        fKept.frames.insert(frame);
    }
    // The job delivers its frames in order while there is room.
    void Work()
    {
        while (fJob && fNext < fJob->end && (int64)fKept.frames.size() < fPolicy.CapacityFrames()) {
            fKept.frames.insert(fNext++);
            fAheadDecodes++;
        }
        if (fJob && fNext >= fJob->end)
            fJob.reset();
    }

    FrameStorePolicy fPolicy;
    KeptFrames fKept;
    std::optional<AheadJob> fJob;
    int64 fNext = 0;
    int64 fPeak = 0;
    int64 fAheadDecodes = 0;
};

TEST(FrameStorePolicyTest, BackwardLoopsFindEveryFrameAfterTheFirstPass)
{
    GroupIndex groups = Groups(120, kGroup);
    // Loops within a group, across one, across three key frames and to the
    // clip's end; and with a capacity below a group, which cannot hold the
    // group below and so decodes part of it again, within the capacity.
    struct Case {
        int64 start, end, capacityFrames;
        bool everyFrameFound;
    } cases[] = {{26, 34, 14, true},
                 {20, 30, 14, true},
                 {10, 50, 14, true},
                 {60, 120, 14, true},
                 {5, 100, 8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end));
        InstantStore store(groups, c.capacityFrames);
        store.Policy().SetLoop(c.start, c.end, B_MEDIA_LOOP_BACKWARD);
        int64 missed = 0;
        int64 decodesBefore = 0;
        for (int pass = 0; pass < 3; pass++) {
            if (pass == 1)
                decodesBefore = store.AheadDecodes();
            for (int64 f = c.end - 1; f >= c.start; f--) {
                bool found = store.Read(f, true);
                if (pass > 0 && !found)
                    missed++;
            }
        }
        if (c.everyFrameFound) {
            EXPECT_EQ(missed, 0);
            // Each pass decodes its frames once, and the rest of the groups
            // they start in to get to them.
            EXPECT_LE(store.AheadDecodes() - decodesBefore, 2 * (c.end - c.start + kGroup));
        } else {
            EXPECT_GT(missed, 0);
        }
        EXPECT_LE(store.Peak(), c.capacityFrames);
    }
}

// A learnt loop has no floor, so the group below its start is kept as well;
// across one key frame that still leaves room for the landing.
TEST(FrameStorePolicyTest, LearntBackwardLoopsFindEveryFrameAfterTheSecondPass)
{
    InstantStore store(Groups(), kGroup + 2);
    int64 missed = 0;
    for (int pass = 0; pass < 4; pass++) {
        for (int64 f = 44; f >= 26; f--) {
            bool found = store.Read(f, true);
            // The first jump is learnt, not foreseen.
            if (pass > 1 && !found)
                missed++;
        }
    }
    EXPECT_EQ(missed, 0);
    EXPECT_LE(store.Peak(), kGroup + 2);
}

// A store whose decoders take time: between two reads, one frame period,
// the decoder ahead and the parked one each decode `rate` frames, and the
// reading thread's own decodes are what a read waits for. Frames kept and
// evicted as the frame store does.
class PacedStore
{
public:
    PacedStore(const GroupIndex& groups, int64 capacityFrames, int64 rate)
        : fGroups(groups), fPolicy(groups), fRate(rate)
    {
        fPolicy.SetBudget(1, capacityFrames);
    }
    FrameStorePolicy& Policy() { return fPolicy; }

    // Serves one read; returns the decodes the read waited for.
    int64 Read(int64 frame, bool backward)
    {
        if (!fPolicy.BeforeRead(frame, backward))
            fJob.reset();
        WorkAhead();
        if (fParkAt >= 0)
            fParkedDone = std::min(fParkedDone + fRate, ParkCost());
        int64 waited = 0;
        if (fKept.frames.count(frame) == 0) {
            if (fJob && frame >= fJob->first && frame < fJob->end)
                fJob.reset();
            int64 first = std::max<int64>(fGroups.GroupStartFor(frame), 0);
            bool reaches = fReaderNext >= first && fReaderNext <= frame;
            bool parked = fParkAt >= 0 && fParkedDone >= ParkCost() && fParkAt <= frame &&
                          fParkAt >= (reaches ? fReaderNext : first);
            int64 from = parked ? fParkAt + 1 : reaches ? fReaderNext : first;
            if (parked) {
                fParkedDecodes += ParkCost();
                fParkedDone = 0;
            }
            waited = std::max<int64>(frame - from + 1, 0);
            fReaderDecodes += waited;
            for (int64 f = std::max(from, fPolicy.KeepFromForRead(frame, backward)); f <= frame; f++)
                Keep(f);
            fReaderNext = frame + 1;
        }
        fPolicy.AfterRead(frame);
        const AheadJob* running = fJob ? &*fJob : nullptr;
        for (auto it = fKept.frames.begin(); it != fKept.frames.end();) {
            if (fPolicy.Keeps(*it, frame, backward, running))
                ++it;
            else
                it = fKept.frames.erase(it);
        }
        if (backward) {
            std::optional<AheadJob> job = fPolicy.AheadAfter(frame, fKept, running);
            if (job && (!fJob || !(*job == *fJob))) {
                fJob = job;
                fNext = job->first;
            }
        }
        if (fPolicy.ParkAt() != fParkAt) {
            fParkAt = fPolicy.ParkAt();
            fParkedDone = 0;
        }
        fPeak = std::max<int64>(fPeak, (int64)fKept.frames.size());
        return waited;
    }
    int64 Decodes() const { return fReaderDecodes + fAheadDecodes + fParkedDecodes; }
    std::string Detail() const
    {
        return "reader " + std::to_string(fReaderDecodes) + ", ahead " + std::to_string(fAheadDecodes) +
               ", parked " + std::to_string(fParkedDecodes);
    }
    int64 Peak() const { return fPeak; }

private:
    int64 ParkCost() const { return fParkAt - std::max<int64>(fGroups.GroupStartFor(fParkAt), 0) + 1; }
    void Keep(int64 frame)
    {
        if ((int64)fKept.frames.size() >= fPolicy.CapacityFrames())
            fKept.frames.erase(fKept.frames.begin());
        fKept.frames.insert(frame);
    }
    void WorkAhead()
    {
        for (int64 budget = fRate; fJob && budget > 0; budget--) {
            bool keep = fJob->Keeps(fNext) && fKept.frames.count(fNext) == 0;
            if (keep && (int64)fKept.frames.size() >= fPolicy.CapacityFrames())
                return; // waits for room
            fAheadDecodes++;
            if (keep)
                fKept.frames.insert(fNext);
            if (++fNext >= fJob->end)
                fJob.reset();
        }
    }

    const GroupIndex& fGroups;
    FrameStorePolicy fPolicy;
    const int64 fRate;
    KeptFrames fKept;
    std::optional<AheadJob> fJob;
    int64 fNext = 0;
    int64 fReaderNext = -1;
    int64 fParkAt = -1;
    int64 fParkedDone = 0;
    int64 fReaderDecodes = 0;
    int64 fAheadDecodes = 0;
    int64 fParkedDecodes = 0;
    int64 fPeak = 0;
};

// The reads of `passes` passes of a loop over [start, end) in mode.
std::vector<std::pair<int64, bool>> LoopReads(media_loop_mode mode, int64 start, int64 end, int passes)
{
    std::vector<std::pair<int64, bool>> reads;
    for (int pass = 0; pass < passes; pass++) {
        if (mode == B_MEDIA_LOOP_FORWARD || mode == B_MEDIA_LOOP_BACK_AND_FORTH) {
            for (int64 f = pass > 0 && mode == B_MEDIA_LOOP_BACK_AND_FORTH ? start + 1 : start; f < end; f++)
                reads.push_back({f, false});
        }
        if (mode == B_MEDIA_LOOP_BACKWARD || mode == B_MEDIA_LOOP_BACK_AND_FORTH) {
            for (int64 f = mode == B_MEDIA_LOOP_BACK_AND_FORTH ? end - 2 : end - 1; f >= start; f--)
                reads.push_back({f, true});
        }
    }
    return reads;
}

// Every loop mode, loops of 5 frames to four groups crossing no, one and
// three key frames, with decoders twice as fast as the reads: after the
// first pass no read waits longer than a frame period, and the frames shown
// cost at most 1.1 decodes each, within the capacity.
TEST(FrameStorePolicyTest, NoLoopWaitsAfterItsFirstPass)
{
    constexpr int64 kLongGroup = 25;
    // Decodes in one frame period: a read that waits for no more waits no
    // longer than a period.
    constexpr int64 kRate = 2;
    GroupIndex groups = Groups(200, kLongGroup);
    struct Case {
        int64 start, end;
    } loops[] = {{27, 32},  {3, 24},  {45, 55},  {24, 52},  {40, 90},
                 {30, 110}, {49, 126}, {0, 100}, {10, 200}};
    for (media_loop_mode mode : {B_MEDIA_LOOP_FORWARD, B_MEDIA_LOOP_BACKWARD, B_MEDIA_LOOP_BACK_AND_FORTH}) {
        for (const Case& loop : loops) {
            SCOPED_TRACE(std::to_string(mode) + ": " + std::to_string(loop.start) + "-" +
                         std::to_string(loop.end));
            PacedStore store(groups, 1 << 20, kRate);
            store.Policy().SetLoop(loop.start, loop.end, mode);
            std::vector<std::pair<int64, bool>> first = LoopReads(mode, loop.start, loop.end, 1);
            std::vector<std::pair<int64, bool>> later = LoopReads(mode, loop.start, loop.end, 4);
            later.erase(later.begin(), later.begin() + first.size());
            for (const auto& [frame, backward] : first)
                store.Read(frame, backward);
            int64 before = store.Decodes();
            int64 worst = 0;
            for (const auto& [frame, backward] : later)
                worst = std::max(worst, store.Read(frame, backward));
            EXPECT_LE(worst, kRate);
            // A backward loop longer than the capacity decodes its landing
            // from the key frame below it, and then the frames between that
            // key frame and the landing again as the reads come down.
            bool decodesBelowItsLanding = mode == B_MEDIA_LOOP_BACKWARD &&
                                          loop.end - loop.start + 2 > store.Policy().CapacityFrames();
            EXPECT_LE((double)(store.Decodes() - before) / later.size(),
                      decodesBelowItsLanding ? 1.25 : 1.1)
                << store.Detail();
            EXPECT_LE(store.Peak(), store.Policy().CapacityFrames());
        }
    }
}

} // namespace
