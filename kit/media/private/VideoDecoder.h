#pragma once
// One demuxer and one decoder for a video stream, yielding frames in
// presentation order with their frame numbers.

#include "private/MovieSource.h"
#include "private/PicturePool.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace kit_private {

// The memory a decoded frame holds.
int64 FrameBytes(const AVFrame* frame);

class VideoDecoder {
public:
    // Decodes into pictures from pictures, which it holds while it is open,
    // with as many threads as the media memory allows, or with threads.
    VideoDecoder(const MovieSource& source, const StreamInfo& stream, PicturePool& pictures,
                 int threads = 0);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Positions the decoder so that frames come from the group that starts at
    // groupStart (-1: the start of the file). Frames before it are dropped.
    status_t SeekToGroup(int64 groupStart);

    // The next decoded frame and its number; B_LAST_BUFFER_ERROR after the
    // last one. out is unreferenced first.
    status_t Next(AVFrame* out, int64* frame);

    // The number the next frame will probably have, or -1 before the first seek.
    int64 ExpectedNext() const { return fPositioned ? fLastFrame + 1 : -1; }
    int64 DecodedCount() const { return fDecodedCount; }
    // Next gives up with B_BAD_DATA once this many of the stream's packets
    // went to the decoder since the last seek without a frame coming out.
    void LimitPackets(int64 packets) { fPacketLimit = packets; }

private:
    status_t Open();
    void Close();
    status_t Rewind();
    bool SeekDemuxer(int64 groupStart);

    const MovieSource& fSource;
    const StreamInfo& fStream;
    AVFormatContext* fDemuxer = nullptr;
    AVCodecContext* fCodec = nullptr;
    PicturePool& fPictures;
    bool fServed = false;
    AVPacket* fPacket = nullptr;
    bool fFlushing = false;
    bool fAtStart = false;
    bool fPositioned = false;
    bool fSeekByPosition = false;
    int64 fLastFrame = -1;
    int64 fFirstWanted = 0;
    int64 fDecodedCount = 0;
    int fThreads;
    int64 fPacketLimit = INT64_MAX;
    int64 fPacketsWithoutFrame = 0;
};

} // namespace kit_private
