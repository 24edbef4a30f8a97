#pragma once
// Decoded frames of one video stream, served in any order: the frame store.
//
// Frames stay in the decoder's own format until they are shown. What the
// store keeps, what it decodes ahead and where the loops the reads follow
// land is its policy's (FrameStorePolicy.h, which defines the words used
// here); this class does the work. The reading thread decodes what is not
// kept with its own decoder; a decoder ahead fills the group below backward
// reads and the landing of a jump (AheadDecoder); a parked decoder waits
// where an upward loop goes on (ParkedDecoder) and takes the reading
// decoder's place there. Memory is bounded by the budget and by one group of
// pictures (plus two frames): the decoder ahead waits while the store is
// full, and as backward reads release the frames above them it fills the
// group below.

#include <condition_variable>
#include <memory>
#include <mutex>

#include "MediaDefs.h"
#include "private/AheadDecoder.h"
#include "private/FrameCache.h"
#include "private/FrameStorePolicy.h"
#include "private/ParkedDecoder.h"
#include "private/TrackStats.h"
#include "private/VideoDecoder.h"

namespace kit_private
{

class FrameStore
{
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
    status_t DecodeTo(int64 frame, bool backward, AVFrame* out);
    // Serves frame from the parked decoder, or takes that decoder over when
    // it is nearer to frame than `from`, where the reading one would start.
    bool UseParked(int64 frame, int64 from, AVFrame* out);
    // With fLock held. Brings the policy's capacity up to date with the
    // frame size learnt and the budget, and returns it in bytes.
    int64 RefreshCapacity();
    void Release(int64 frame, bool backward);

    std::shared_ptr<MovieSource> fSource;
    const StreamInfo& fStream;
    const int64 fBudgetBytes;
    // The reading thread's decoder; the parked one may take its place.
    std::unique_ptr<VideoDecoder> fDecoder;
    AVFrame* fScratch;

    // Guards what follows, and is lent to the decoder ahead.
    mutable std::mutex fLock;
    std::condition_variable fChanged;
    FrameCache fCache;
    FrameStorePolicy fPolicy;
    int64 fReadDecoded = 0;
    int64 fWaits = 0;
    AheadDecoder fAhead;
    std::unique_ptr<ParkedDecoder> fParked;
};

} // namespace kit_private
