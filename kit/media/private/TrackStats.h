#pragma once
// What a video track's frame store has done, for benchmarks and tests.
// Free of FFmpeg headers, so code outside the media kit may include it.

#include "MediaTrack.h"

namespace kit_private {

struct FrameStoreStats {
    int64 reads = 0;         // frames asked for
    int64 decodedFrames = 0; // by both decoders
    int64 cachedBytes = 0;
    int64 peakCachedBytes = 0;
    int64 frameBytes = 0; // one frame in the decoder's format
    int64 capacityBytes = 0;
    int64 spareBytes = 0; // pictures let go of, kept to be decoded into again
    int64 waits = 0; // reads that waited for the decoder ahead
    int64 readDecodedFrames = 0; // by the reading thread, while a read waited
    int64 parkedFrame = -1; // where a decoder waits for a jump, once it is there
    int64 parkTarget = -1;  // where it is parked or on its way to; -1 for nowhere
    bool decodingAhead = false;
    bool aheadWaitsForRoom = false; // the decoder ahead waits for reads to release frames
};

struct MediaTrackAccess {
    // Zeroes for a track that has not decoded yet or is no video track.
    static FrameStoreStats Stats(const BMediaTrack* track);
};

} // namespace kit_private
