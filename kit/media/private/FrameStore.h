#pragma once
// Decoded frames of one video stream, served in any order.
//
// Frames stay in the decoder's own format until they are shown. Forward
// reads keep the frames of the current group of pictures (a turn back needs
// them); backward reads keep the frames below the one shown and have a
// second decoder, on a thread of its own, decode the group before ahead of
// need. Memory is bounded by the budget and by one group of pictures (plus
// two frames): the decoder ahead waits while the store is full, and as
// backward reads release the frames above them it fills the group below.
//
// A loop the reads follow is either told (SetLoop) or learnt from a jump
// upward while reading backwards. Frames below a loop's start are never
// kept; the landing of a jump up is decoded ahead as the reads come down to
// it, and a third decoder waits at the start of a loop that goes upward from
// there (ParkedDecoder), so no jump or turn waits for a whole group.

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "MediaDefs.h"
#include "private/ParkedDecoder.h"
#include "private/TrackStats.h"
#include "private/VideoDecoder.h"

namespace kit_private {

class FrameStore {
public:
    FrameStore(std::shared_ptr<MovieSource> source, const StreamInfo& stream, int64 budgetBytes);
    ~FrameStore();
    FrameStore(const FrameStore&) = delete;
    FrameStore& operator=(const FrameStore&) = delete;

    // A new reference to frame number `frame` in out. backward says the reads
    // go downward from here.
    status_t Get(int64 frame, bool backward, AVFrame* out);

    // Reads will loop over [start, end) as mode says.
    void SetLoop(int64 start, int64 end, media_loop_mode mode);

    FrameStoreStats Stats() const;

    // Budget from TC_MEDIA_CACHE_MB.
    static int64 DefaultBudgetBytes();

private:
    struct Job {
        bool active = false;
        bool blocked = false;
        int64 first = 0;    // frames [first, end) are decoded,
        int64 keepFrom = 0; // and those from keepFrom on kept
        int64 end = 0;
        int64 groupStart = 0;
        uint64 generation = 0;
    };

    status_t DecodeTo(int64 frame, bool backward, AVFrame* out);
    // Serves frame from the parked decoder, or takes that decoder over when
    // it is nearer to frame than `from`, where the reading one would start.
    bool UseParked(int64 frame, int64 from, AVFrame* out);
    // With fLock held.
    void Insert(int64 frame, AVFrame* source, bool mayEvict);
    void Evict(int64 frame);
    void Release(int64 frame, bool backward);
    void Prefetch(int64 frame);
    // Frames below this are not wanted by reads at frame.
    int64 Floor(int64 frame) const { return frame >= fFloor ? fFloor : 0; }
    // Has the frames [groupStart, end) from keepFrom on (at least floor)
    // decoded ahead; true when they are all there already.
    bool StartJob(int64 groupStart, int64 end, int64 floor, int64* keepFrom = nullptr);
    void CancelJob();
    int64 CapacityBytes() const;
    int64 CapacityFrames() const;
    void Ahead();

    std::shared_ptr<MovieSource> fSource;
    const StreamInfo& fStream;
    const int64 fBudgetBytes;
    // The reading thread's decoder; the parked one may take its place.
    std::unique_ptr<VideoDecoder> fDecoder;
    int64 fReadDecoded = 0;
    AVFrame* fScratch;

    mutable std::mutex fLock;
    std::condition_variable fChanged;
    std::map<int64, AVFrame*> fFrames;
    int64 fCachedBytes = 0;
    int64 fPeakBytes = 0;
    int64 fFrameBytes = 0;
    int64 fWaits = 0;
    int64 fAheadDecoded = 0;
    Job fJob;
    // The loop told, and the lowest frame it reads.
    media_loop_mode fLoopMode = B_MEDIA_NO_LOOP;
    int64 fFloor = 0;
    // The last frame handed out, and the jump upward while reading backwards
    // (a loop going back to its end), told or learnt: when the reads come
    // near where that jump leaves, the group it lands in is decoded ahead.
    int64 fLastFrame = -1;
    int64 fJumpFrom = -1;
    int64 fJumpTo = -1;
    // The frames of that landing kept above the read position, inclusive.
    int64 fLandingLow = -1;
    int64 fLandingHigh = -2;
    bool fQuit = false;
    std::unique_ptr<VideoDecoder> fAheadDecoder;
    std::thread fAheadThread;
    // Where reads go on upward after a jump or turn, and the decoder waiting there.
    int64 fParkAt = -1;
    std::unique_ptr<ParkedDecoder> fParked;
};

} // namespace kit_private
