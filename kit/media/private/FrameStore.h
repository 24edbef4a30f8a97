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

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "media/private/TrackStats.h"
#include "media/private/VideoDecoder.h"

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
    // With fLock held.
    void Insert(int64 frame, AVFrame* source, bool mayEvict);
    void Evict(int64 frame);
    void Release(int64 frame, bool backward);
    void Prefetch(int64 frame);
    // Returns the first frame the job keeps.
    int64 StartJob(int64 groupStart, int64 end);
    void CancelJob();
    int64 CapacityBytes() const;
    int64 CapacityFrames() const;
    void Ahead();

    std::shared_ptr<MovieSource> fSource;
    const StreamInfo& fStream;
    const int64 fBudgetBytes;
    VideoDecoder fDecoder;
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
    // The last frame handed out, and the last jump upward while reading
    // backwards (a loop going back to its end): when the reads come down to
    // where that jump left, the group it landed in is decoded ahead instead
    // of the group below.
    int64 fLastFrame = -1;
    int64 fJumpFrom = -1;
    int64 fJumpTo = -1;
    // The frames of that landing kept above the read position, inclusive.
    int64 fLandingLow = -1;
    int64 fLandingHigh = -2;
    bool fQuit = false;
    std::unique_ptr<VideoDecoder> fAheadDecoder;
    std::thread fAheadThread;
};

} // namespace kit_private
