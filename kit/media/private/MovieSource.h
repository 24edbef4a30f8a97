#pragma once
// An open movie file: its descriptor, shared by every demuxer reading it
// (so it stays readable after it is renamed or removed), and the frame
// index of each video stream, built by one scan of the packets at open.

#include <memory>
#include <string>
#include <vector>

#include "SupportDefs.h"
#include "private/GroupIndex.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace kit_private {

// Pictures beyond these are refused rather than allocated.
constexpr int kMaxPictureSide = 16384;
constexpr int64 kMaxPicturePixels = 8192LL * 8192LL;

struct StreamInfo {
    StreamInfo() = default;
    ~StreamInfo();
    StreamInfo(const StreamInfo&) = delete;
    StreamInfo& operator=(const StreamInfo&) = delete;

    int index = -1;
    AVCodecParameters* params = nullptr;
    AVRational timeBase = {1, 1};
    AVRational frameRate = {0, 1};
    status_t status = B_OK;

    // Video only: one presentation timestamp per frame, ascending, and the
    // groups of pictures, with the file position to seek to for each group
    // where the container tells it (by frame, ascending): that of the packet
    // before the group's key frame.
    std::vector<int64_t> pts;
    GroupIndex groups;
    std::vector<std::pair<int64, int64_t>> keyPositions;
    // From the timestamps, however far apart a damaged file puts them: a
    // single frame lasts as long as the stream's rate says, if that is a
    // rate a movie can have, else 40 ms.
    bigtime_t durationUs = 0;
    int64_t halfFrameTicks = 1;
    // False where the container stores decode times only and presentation
    // times could not be rebuilt (H.264 with B-frames in AVI): frames are
    // then numbered by counting from the key frame a decoder started at.
    // Elsewhere a stream whose times never go back may still have a decoder
    // that reorders (MPEG-2 without B-frames in a program stream).
    bool timestampsReliable = true;

    int64 CountFrames() const { return (int64)pts.size(); }
    // The memory of one picture in the decoder's own format.
    int64 PictureBytes() const;
    // The frame whose timestamp is nearest ts, if within half a frame; else -1.
    int64 FrameForTimestamp(int64_t ts) const;
    bigtime_t FrameTimeUs(int64 frame) const;
    int64 FrameAtTimeUs(bigtime_t time) const;
    // Where to seek in the file for the group starting at frame; -1 if unknown.
    int64_t KeyPosition(int64 frame) const;

    struct KeyPacket {
        int64_t timestamp;
        int64_t position;
    };
    // decodeOrderTimes: the timestamps follow the packets' decode order.
    void FinishIndex(const std::vector<KeyPacket>& keys, bool decodeOrderTimes);
};

struct MovieSource {
    MovieSource() = default;
    ~MovieSource();
    MovieSource(const MovieSource&) = delete;
    MovieSource& operator=(const MovieSource&) = delete;

    status_t Open(const std::string& path);

    // A demuxer of its own on the shared descriptor, at the start of the file.
    // With findInfo, probes the streams (slow); decoders take their
    // parameters from the streams probed at open instead. Containers that
    // make their streams only as their packets are read (FLV, MPEG program
    // streams, SWF) are always probed, so the streams are there, numbered
    // as at open.
    status_t OpenDemuxer(AVFormatContext** context, bool findInfo) const;
    static void CloseDemuxer(AVFormatContext** context);

    int fd = -1;
    typedef std::vector<std::unique_ptr<StreamInfo>> StreamTable;
    const StreamTable& Streams() const { return *fStreams; }

private:
    status_t Scan(AVFormatContext* context, StreamTable* streams);

    // Shared with every other open of the same unchanged file: the scan
    // reads the whole file, and a movie player opens a file several times.
    std::shared_ptr<const StreamTable> fStreams;
};

} // namespace kit_private
