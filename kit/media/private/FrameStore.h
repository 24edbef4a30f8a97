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
// decoder's place there. The frames kept and the spare pictures are bounded
// by the store's room in the media memory (MediaMemory) and by one group of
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
    FrameStore(std::shared_ptr<MovieSource> source, const StreamInfo& stream);
    ~FrameStore();
    FrameStore(const FrameStore&) = delete;
    FrameStore& operator=(const FrameStore&) = delete;

    // A new reference to frame number `frame` in out. backward says the reads
    // go downward from here.
    status_t Get(int64 frame, bool backward, AVFrame* out);

    // Reads will loop over [start, end) as mode says.
    void SetLoop(int64 start, int64 end, media_loop_mode mode);

    FrameStoreStats Stats() const;

private:
    status_t DecodeTo(int64 frame, bool backward, AVFrame* out);
    // Serves frame from the parked decoder, or takes that decoder over when
    // it is nearer to frame than `from`, where the reading one would start.
    bool UseParked(int64 frame, int64 from, AVFrame* out);
    // With fLock held. Brings the policy's capacity up to date with the
    // frame size learnt and the room the media memory gives the store, sets
    // how many spare pictures may be kept within it, and returns it in bytes.
    int64 RefreshCapacity();
    void Release(int64 frame, bool backward);

    std::shared_ptr<MovieSource> fSource;
    const StreamInfo& fStream;
    // Every decoder of the store decodes into it.
    PicturePool* fPictures;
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
    // Reads so far; from the second on the store shares the room for frames.
    int64 fReads = 0;
    // What the store's decoders may still take, reserved in the media memory.
    int64 fReserved = 0;
    AheadDecoder fAhead;
    std::unique_ptr<ParkedDecoder> fParked;
};

} // namespace kit_private
