#pragma once
// What the movie writer's tests share: numbered B_RGB32 frames, the
// formats and codecs by name, and a writer made in a few lines.

#include <memory>
#include <string>
#include <vector>

#include "MediaFile.h"
#include "RtmpServer.h"
#include "ToolProcess.h"

namespace writertest
{

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr float kRate = 30;
constexpr bigtime_t kFrameUs = 33333;

// Frame n of the clip maker's pattern as B_RGB32 (its number in the blocks
// along the top), width × 4 bytes a row.
std::vector<uint8> Frame(int n, int width = kWidth, int height = kHeight);

// Writes only the number blocks of frame n into a frame of the pattern:
// far quicker than drawing it.
void StampNumber(int n, uint8* bits, int width = kWidth);

media_file_format FileFormat(const char* shortName);
media_codec_info Codec(const char* shortName);
// An encoded-video format of B_RGB32 frames of this size.
media_format VideoFormat(int width = kWidth, int height = kHeight, float rate = kRate,
                         float bitRate = 0, uint32 bytesPerRow = 0);

entry_ref RefFor(const std::string& path);

// A file or stream with one track, committed.
struct Writer {
    std::unique_ptr<BMediaFile> file;
    BMediaTrack* track = nullptr;
    status_t status = B_NO_INIT; // of the first step that failed, or B_OK
};
Writer OpenFile(const std::string& path, const char* format, const char* codec, float quality = -1,
                const char* preset = nullptr, float bitRate = 0, int width = kWidth,
                int height = kHeight);
Writer OpenStream(const std::string& url, const char* format, float bitRate, int width = kWidth,
                  int height = kHeight);

// Writes frame n at time n × kFrameUs (+ baseUs), waiting for room when
// the queue is full, as a caller faster than real time must.
// *refusals, if given, counts the frames refused on the way.
status_t WriteNumbered(BMediaTrack* track, int n, bigtime_t baseUs = 0, int* refusals = nullptr);

// The peak signal-to-noise ratio of two B_RGB32 frames over their colour
// bytes, in dB (1000 when identical).
double Psnr(const uint8* a, const uint8* b, size_t pixels);

// The whole width × height frames of a raw bgr0 file.
std::vector<std::vector<uint8_t>> ReadRawFrames(const std::string& path, int width = kWidth,
                                                int height = kHeight);

// The ffmpeg tool pulling a stream from the server into a raw bgr0 file.
struct Puller {
    testservers::ToolProcess process;
    std::string path;

    // Joins as a player of `stream` and returns once the server saw it
    // join; the tool ends when the stream does.
    bool Start(const testservers::RtmpServer& server, const std::string& stream,
               const std::string& directory);
};

} // namespace writertest
