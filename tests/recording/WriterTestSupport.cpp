/*
 * Builds the pictures, format records and ready-made writers that the recording tests use, and
 * measures what comes back. OpenFile and OpenStream both end in Commit, which takes a BMediaFile
 * through track, settings and header and keeps the first status that is not B_OK. WriteNumbered
 * then draws numbered frames and feeds them to the track. On the way back, Puller has ffmpeg turn
 * a stream into raw frames, ReadRawFrames cuts such a file into pictures, and Psnr compares two of
 * them. Frames have 4 bytes a pixel and no padding between rows throughout.
 */
#include "WriterTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "ClipMaker.h"

namespace writertest
{

// DrawFrame gives 3 bytes a pixel, red first. Each pixel is turned round to blue, green, red and
// an opaque fourth byte, so pixel 1 is read from bytes 3 to 5 and written to bytes 4 to 7.
std::vector<uint8> Frame(int n, int width, int height)
{
    std::vector<uint8_t> rgb;
    clipmaker::DrawFrame(n, width, height, &rgb);
    std::vector<uint8> bits((size_t)width * height * 4);
    for (size_t i = 0; i < (size_t)width * height; i++) {
        bits[i * 4 + 0] = rgb[i * 3 + 2];
        bits[i * 4 + 1] = rgb[i * 3 + 1];
        bits[i * 4 + 2] = rgb[i * 3 + 0];
        bits[i * 4 + 3] = 255;
    }
    return bits;
}

// Block 0 at the left holds the lowest bit, white for 1: n = 5 makes blocks 0 and 2 white. At most
// 16 blocks are drawn, so numbers repeat after 65536, and a narrow picture holds fewer bits. The
// frame needs at least 16 rows; its fourth bytes are left alone.
void StampNumber(int n, uint8* bits, int width)
{
    constexpr int kBlock = 16;
    for (int y = 0; y < kBlock; y++) {
        for (int bit = 0; bit < std::min(width / kBlock, 16); bit++) {
            uint8 value = (n >> bit) & 1 ? 255 : 0;
            uint8* row = bits + ((size_t)y * width + bit * kBlock) * 4;
            for (int x = 0; x < kBlock; x++)
                row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = value;
        }
    }
}

// Walks the kit's list from cookie 0. A name that is not listed gives a zeroed record, which the
// tests also use as an unknown format.
media_file_format FileFormat(const char* shortName)
{
    media_file_format format;
    int32 cookie = 0;
    while (get_next_file_format(&cookie, &format) == B_OK) {
        if (std::strcmp(format.short_name, shortName) == 0)
            return format;
    }
    std::memset(&format, 0, sizeof format);
    return format;
}

// Only the short name is filled in and it is not looked up, so tests can ask for codecs that do
// not exist. Copying one byte less than the field holds keeps the final zero.
media_codec_info Codec(const char* shortName)
{
    media_codec_info codec;
    std::memset(&codec, 0, sizeof codec);
    std::strncpy(codec.short_name, shortName, sizeof codec.short_name - 1);
    return codec;
}

// Values are stored unchecked, so that tests can build formats the writer has to refuse.
media_format VideoFormat(int width, int height, float rate, float bitRate, uint32 bytesPerRow)
{
    media_format format;
    std::memset(&format, 0, sizeof format);
    format.type = B_MEDIA_ENCODED_VIDEO;
    format.u.encoded_video.output.field_rate = rate;
    format.u.encoded_video.output.display.format = B_RGB32;
    format.u.encoded_video.output.display.line_width = (uint32)width;
    format.u.encoded_video.output.display.line_count = (uint32)height;
    format.u.encoded_video.output.display.bytes_per_row = bytesPerRow;
    format.u.encoded_video.avg_bit_rate = bitRate;
    return format;
}

// The path must contain a slash: what precedes the last one is the directory, the rest the name.
entry_ref RefFor(const std::string& path)
{
    size_t slash = path.rfind('/');
    return entry_ref(path.substr(0, slash).c_str(), path.substr(slash + 1).c_str());
}

namespace
{

// Settings go in before CommitHeader, as they are refused afterwards. A negative quality or a null
// preset leaves that setting untouched. If the file itself fails, track stays null, so callers
// check status before they write.
Writer Commit(std::unique_ptr<BMediaFile> file, const char* codecName, float quality,
              const char* preset, float bitRate, int width, int height)
{
    Writer writer;
    writer.file = std::move(file);
    writer.status = writer.file->InitCheck();
    if (writer.status != B_OK)
        return writer;
    media_format format = VideoFormat(width, height, kRate, bitRate);
    media_codec_info codec = Codec(codecName);
    writer.track = writer.file->CreateTrack(&format, &codec);
    writer.status = writer.track ? writer.track->InitCheck() : B_NO_MEMORY;
    if (writer.status == B_OK && quality >= 0)
        writer.status = writer.track->SetQuality(quality);
    if (writer.status == B_OK && preset)
        writer.status = writer.track->SetEncoderPreset(preset);
    if (writer.status == B_OK)
        writer.status = writer.file->CommitHeader();
    return writer;
}

} // namespace

Writer OpenFile(const std::string& path, const char* format, const char* codec, float quality,
                const char* preset, float bitRate, int width, int height)
{
    entry_ref ref = RefFor(path);
    media_file_format fileFormat = FileFormat(format);
    return Commit(std::make_unique<BMediaFile>(&ref, &fileFormat), codec, quality, preset, bitRate,
                  width, height);
}

Writer OpenStream(const std::string& url, const char* format, float bitRate, int width, int height)
{
    media_file_format fileFormat = FileFormat(format);
    return Commit(std::make_unique<BMediaFile>(url.c_str(), &fileFormat), "libx264", -1, "veryfast",
                  bitRate, width, height);
}

// Only one retry is made, with the same frame and time; a second B_WOULD_BLOCK goes back to the
// caller. With baseUs 0, frame 3 is stamped 99999 us.
status_t WriteNumbered(BMediaTrack* track, int n, bigtime_t baseUs, int* refusals)
{
    std::vector<uint8> bits = Frame(n);
    media_encode_info info = {0, baseUs + n * kFrameUs};
    status_t status = track->WriteFrames(bits.data(), 1, &info);
    if (status == B_WOULD_BLOCK) {
        if (refusals)
            ++*refusals;
        track->Flush();
        status = track->WriteFrames(bits.data(), 1, &info);
    }
    return status;
}

// The fourth byte is skipped. If every colour byte is off by 1, the mean square error is 1 and the
// result about 48.1 dB. Equal frames return early, which avoids dividing by zero.
double Psnr(const uint8* a, const uint8* b, size_t pixels)
{
    double sum = 0;
    for (size_t i = 0; i < pixels; i++) {
        for (int c = 0; c < 3; c++) {
            double d = (double)a[i * 4 + c] - b[i * 4 + c];
            sum += d * d;
        }
    }
    if (sum == 0)
        return 1000;
    double mse = sum / (pixels * 3.0);
    return 10 * std::log10(255.0 * 255.0 / mse);
}

// An incomplete frame at the end is dropped: at 320 x 240, 700000 bytes give two frames of 307200.
// A file that cannot be opened gives none.
std::vector<std::vector<uint8_t>> ReadRawFrames(const std::string& path, int width, int height)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> all((std::istreambuf_iterator<char>(in)), {});
    const size_t size = (size_t)width * height * 4;
    std::vector<std::vector<uint8_t>> frames;
    for (size_t offset = 0; offset + size <= all.size(); offset += size)
        frames.emplace_back(all.begin() + offset, all.begin() + offset + size);
    return frames;
}

bool Puller::Start(const testservers::RtmpServer& server, const std::string& stream,
                   const std::string& directory)
{
    path = directory + "/" + stream + ".raw";
    std::string error;
    // Passthrough keeps ffmpeg from repeating or dropping frames to even out the rate, and bgr0
    // matches the byte order of Frame.
    const bool started =
        process.Start("ffmpeg",
                      {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", server.Url(stream),
                       "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "bgr0", path},
                      directory + "/" + stream + ".log", &error);
    EXPECT_TRUE(started) << error;
    return started && server.WaitForLog("play: name='" + stream + "'", 10000);
}

} // namespace writertest
