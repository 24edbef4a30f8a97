#pragma once
// One stream of a movie file. Video tracks decode to B_RGB32 frames, and
// written video tracks encode them.
//
// A track is used by one thread at a time. Frame numbers count frames in
// presentation order from 0. Reads after a backward seek are served from a
// cache of decoded frames of the current group of pictures, and the group
// before it is decoded ahead on a thread of the track's own.
//
// Everything the tracks of the program hold of decoded pictures, their
// caches and their decoders' together, is bounded by the environment
// setting TC_MEDIA_CACHE_MB (megabytes, default 1024), and goes back to the
// system as the tracks go. The tracks that play share it out; one whose
// group is larger than its share keeps only the frames nearest the read
// position, and backward steps past them decode from the key frame again.

#include <memory>

#include "MediaDefs.h"
#include "MediaFormats.h"

class BMediaFile;

namespace kit_private {
struct MediaTrackState;
struct MediaTrackAccess;
struct MovieSource;
class TrackEncoder;
}

class BMediaTrack {
public:
    // B_OK, B_MEDIA_NO_HANDLER when no decoder knows the codec,
    // B_MEDIA_BAD_FORMAT for a picture beyond 16384 pixels a side or
    // 8192 × 8192 pixels in all, which is refused rather than allocated, or
    // B_NO_MEMORY for a video track that needs more than MemoryAllowed().
    status_t InitCheck() const;

    // Whether a picture among the first of this video track decodes, as a
    // player asks before it lists a file: B_OK, or B_BAD_DATA when none
    // does. With one thread and nothing kept, so it is quick; the read
    // position stays where it was.
    status_t CheckPictures();

    // The least memory playing this video track takes, and the most one
    // track may take: half of TC_MEDIA_CACHE_MB, so that two can play.
    int64 MemoryNeeded() const;
    static int64 MemoryAllowed();

    // The stored format: B_MEDIA_ENCODED_VIDEO (with the picture size in
    // u.encoded_video.output), B_MEDIA_ENCODED_AUDIO or B_MEDIA_UNKNOWN_TYPE.
    status_t EncodedFormat(media_format* format) const;

    // Negotiates the frames ReadFrames delivers. Video tracks decode to
    // B_RGB32 at the picture size only; zero fields are filled in and
    // bytes_per_row (zero: width × 4) is the caller's row stride. On return
    // *format is what will be delivered; an impossible request also returns
    // an error (B_MEDIA_BAD_FORMAT, or B_BAD_VALUE for a stride that is too small).
    status_t DecodedFormat(media_format* format, uint32 flags = 0);

    int64 CountFrames() const;
    bigtime_t Duration() const;
    // The read position: the frame the next ReadFrames delivers.
    int64 CurrentFrame() const;
    bigtime_t CurrentTime() const;

    // Moves the read position to *frame and writes back the frame reached.
    status_t SeekToFrame(int64* frame, int32 flags = 0);
    status_t SeekToTime(bigtime_t* time, int32 flags = 0);

    // Tells how the reads will loop, so that the frames a jump or a turn
    // goes on at are ready before they are read; B_MEDIA_NO_LOOP forgets it.
    // Reads outside the loop stay exact, only slower.
    status_t SetLoop(int64 start, int64 end, media_loop_mode mode);

    // Decodes the frame at the read position into buffer, whole, in the
    // negotiated format and stride, and moves the read position one frame on.
    // Only the picture's width × 4 bytes of each row are written: a buffer of
    // exactly bytes_per_row × height bytes is enough, and padding stays as it was.
    // *frameCount becomes 1, or 0 on failure (B_LAST_BUFFER_ERROR at the end,
    // B_BAD_DATA for a frame that cannot be decoded), and the buffer is
    // then left as it was. header may be null.
    status_t ReadFrames(void* buffer, int64* frameCount, media_header* header = nullptr);

    // Writing (tracks made by BMediaFile::CreateTrack). The encoder's
    // choices, made before CommitHeader: quality from 0 (smallest) to 1
    // (best) where the bit rate is 0 (ProRes: its profile; FFV1 is lossless
    // and takes no setting), and libx264's speed preset ("ultrafast" to
    // "veryslow"; B_UNSUPPORTED for the others).
    status_t SetQuality(float quality);
    status_t GetQuality(float* quality) const;
    status_t SetEncoderPreset(const char* preset);

    // Copies one B_RGB32 frame (frameCount 1) in the format given to
    // CreateTrack into the track's queue, and returns: nothing else happens
    // on the caller's thread. info->start_time is the frame's time on the
    // caller's clock (without info, one frame after the last taken); times
    // must grow by a millisecond at least (else B_BAD_VALUE). When the queue
    // is full, or while a stream is lost, the frame is dropped, counted, and
    // B_WOULD_BLOCK returned; after writing failed, its status.
    status_t WriteFrames(const void* data, int64 frameCount, media_encode_info* info = nullptr);
    // Waits until every frame handed in so far has reached the encoder, for
    // callers that may wait (an export faster than real time).
    status_t Flush();

    BMediaTrack(const BMediaTrack&) = delete;
    BMediaTrack& operator=(const BMediaTrack&) = delete;

private:
    friend class BMediaFile;
    friend struct kit_private::MediaTrackAccess;
    BMediaTrack(std::shared_ptr<kit_private::MovieSource> source, int32 stream);
    explicit BMediaTrack(std::shared_ptr<kit_private::TrackEncoder> encoder);
    ~BMediaTrack();

    // One of the two: a track being read, or one being written.
    std::unique_ptr<kit_private::MediaTrackState> fState;
    std::shared_ptr<kit_private::TrackEncoder> fEncoder;
};
