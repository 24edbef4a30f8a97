#pragma once
// One session with a live source: its demuxer and its video decoder, from
// opening to the first failure. A lost source is opened again with a new
// session (BLiveStream does that).

#include <atomic>

#include "LiveStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace kit_private
{

// Makes the capture devices known to libavformat, once per process.
void RegisterCaptureDevices();

// What the reading thread's waits watch, shared with libavformat's
// interrupt callback.
struct LiveWaits {
    std::atomic<bool> stop{false};
    // When the last packet (or the start of the session) came.
    std::atomic<bigtime_t> lastActivity{0};
    // A wait longer than this since lastActivity gives up (0: never).
    std::atomic<bigtime_t> giveUpAfter{0};
};

class LiveConnection
{
public:
    LiveConnection(const live_source& source, LiveWaits* waits);
    ~LiveConnection();
    LiveConnection(const LiveConnection&) = delete;
    LiveConnection& operator=(const LiveConnection&) = delete;

    // Opens the demuxer and the decoder: B_OK, or why not, also in words.
    status_t Open(BString* reason);

    // The next decoded frame, waiting for packets as long as the waits
    // allow: B_OK; B_CANCELED on stop; B_TIMED_OUT when nothing came for
    // too long; B_LAST_BUFFER_ERROR at the end of the stream;
    // B_MEDIA_BAD_FORMAT for a picture beyond the kit's limits.
    status_t NextFrame(AVFrame* frame, BString* reason);

    // Drops packets up to the next key frame: the way back to the present
    // when decoding has fallen behind.
    void SkipToKeyFrame() { fSkipToKey = true; }

    // The period the stream declares, microseconds; 0 when it declares none.
    bigtime_t DeclaredPeriod() const;
    // A frame's presentation time in microseconds, or INT64_MIN if it has none.
    int64 PresentationTime(const AVFrame* frame) const;
    // Whether the stream arrives in bursts (HLS segments) and must be paced.
    bool Bursty() const { return fBursty; }
    // Frames dropped here on the way to a key frame.
    int64 SkippedPackets() const { return fSkipped; }

private:
    static int Interrupted(void* self);
    status_t OpenDemuxer(BString* reason);
    status_t OpenDecoder(BString* reason);

    live_source fSource;
    LiveWaits* fWaits;
    AVFormatContext* fDemuxer = nullptr;
    AVCodecContext* fCodec = nullptr;
    AVPacket* fPacket = nullptr;
    int fStream = -1;
    bool fSkipToKey = false;
    bool fBursty = false;
    bool fNonBlocking = false;
    int64 fSkipped = 0;
};

} // namespace kit_private
