#pragma once
// One written video track: the caller's frames go into a FrameQueue, and a
// thread of the track's own converts them from B_RGB32 to the codec's
// picture format, encodes them and hands the packets to the writer.

#include <atomic>
#include <thread>

#include "MediaFormats.h"
#include "private/FrameQueue.h"
#include "private/WritableFormats.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace kit_private
{

class PacketQueue;
struct WriteProgress;

class TrackEncoder
{
public:
    TrackEncoder(const WritableCodec& codec, WriteProgress& progress);
    ~TrackEncoder();
    TrackEncoder(const TrackEncoder&) = delete;
    TrackEncoder& operator=(const TrackEncoder&) = delete;

    // Checks the format for the codec and the file, fills it in, and sets
    // the frame queue up; the result is also InitCheck.
    status_t Configure(media_format* format, const WritableFormat& file);
    // For a track that cannot be made at all.
    void Refuse(status_t why) { fStatus = why; }
    status_t InitCheck() const { return fStatus; }
    void EncodedFormat(media_format* format) const;

    status_t SetQuality(float quality);
    float Quality() const { return fQuality; }
    status_t SetPreset(const char* preset);

    // Opens the codec, before the file's header is written.
    status_t Open(bool globalHeader);
    const AVCodecContext* Context() const { return fContext; }
    // Starts the encoding thread, whose packets go to packets as stream.
    void Start(PacketQueue* packets, int stream);

    // The caller's thread.
    status_t Write(const void* data, const media_encode_info* info);
    status_t Flush();

    // The writing thread: the next frame encoded becomes a key frame.
    void RequestKeyFrame() { fKeyWanted.store(true, std::memory_order_relaxed); }

    // No more frames: the thread encodes what is queued, drains the codec
    // and ends its track. Join waits for it.
    void Finish();
    void Join();

private:
    void Run();
    status_t Encode(const FrameQueue::Item& item);
    status_t Drain();

    const WritableCodec& fCodec;
    WriteProgress& fProgress;
    status_t fStatus = B_NO_INIT;

    uint32 fWidth = 0;
    uint32 fHeight = 0;
    uint32 fBytesPerRow = 0;
    float fFrameRate = 0;
    float fBitRate = 0;
    float fQuality = 0.6f;
    char fPreset[16] = "veryfast";

    FrameQueue fFrames;
    bool fStarted = false;
    bool fTimed = false;
    bigtime_t fLastTime = 0;

    AVCodecContext* fContext = nullptr;
    SwsContext* fScaler = nullptr;
    AVFrame* fFrame = nullptr;
    AVPacket* fPacket = nullptr;
    PacketQueue* fPackets = nullptr;
    int fStream = 0;
    std::atomic<bool> fKeyWanted{false};
    std::thread fThread;
};

} // namespace kit_private
