// Movies written by the kit, read again by the ffmpeg tool: lossless frames
// come back exact, lossy ones close, every frame once and in order, at the
// times the caller gave.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "ClipMaker.h"
#include "WriterTestSupport.h"

using namespace writertest;

namespace
{

// Gives each test a temporary directory of its own, removed afterwards even when the test fails,
// and the steps the tests share: writing numbered frames and decoding a finished movie.
class MovieWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fDirectory = clipmaker::MakeTempDir("tc-writer-");
        ASSERT_FALSE(fDirectory.empty());
    }
    void TearDown() override { clipmaker::RemoveTree(fDirectory); }

    std::string Path(const std::string& name) const { return fDirectory + "/" + name; }

    // Writes frames [0, count) and closes; the stats after closing.
    static media_write_stats WriteAll(Writer& writer, int count, int* refusals = nullptr)
    {
        // EXPECT rather than ASSERT here, because ASSERT can't be used in a function that returns
        // a value.
        for (int i = 0; i < count; i++)
            EXPECT_EQ(WriteNumbered(writer.track, i, 0, refusals), B_OK) << "frame " << i;
        // The file is closed before the figures are read, so that they cover frames that were
        // still queued and whatever closing adds to the file.
        EXPECT_EQ(writer.file->CloseFile(), B_OK);
        media_write_stats stats;
        EXPECT_EQ(writer.file->GetWriteStats(&stats), B_OK);
        return stats;
    }

    // Gives the frames in file order, 4 bytes a pixel without row padding. A failed decode is
    // reported but still returns, perhaps with too few frames, so callers assert the size before
    // they index.
    static std::vector<std::vector<uint8_t>> DecodeAll(const std::string& path)
    {
        std::vector<std::vector<uint8_t>> frames;
        std::string error;
        EXPECT_TRUE(clipmaker::DecodeAllWithTool(path, kWidth, kHeight, &frames, &error)) << error;
        return frames;
    }

    std::string fDirectory;
};

// FFV1 is lossless, so any differing colour is an error in the path through the writer and not a
// coding loss.
TEST_F(MovieWriterTest, Ffv1InMatroskaGivesBackEveryFrameExactly)
{
    constexpr int kFrames = 300;
    std::string path = Path("exact.mkv");
    Writer writer = OpenFile(path, "matroska", "ffv1");
    ASSERT_EQ(writer.status, B_OK);
    int refusals = 0;
    media_write_stats stats = WriteAll(writer, kFrames, &refusals);
    EXPECT_EQ(stats.state, B_MEDIA_WRITE_CLOSED);
    EXPECT_EQ(stats.status, B_OK);
    EXPECT_EQ(stats.frames_written, kFrames);
    EXPECT_EQ(stats.frames_dropped, refusals);
    // The elapsed time is the last frame's start, not its end: frame 0 is at 0, so 300 frames give
    // 299 intervals.
    EXPECT_EQ(stats.elapsed, (kFrames - 1) * kFrameUs);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Checked against the size on disk, so bytes written during closing have to be counted too.
    EXPECT_EQ(stats.bytes_written, info.st_size);

    std::vector<std::vector<uint8_t>> frames = DecodeAll(path);
    ASSERT_EQ(frames.size(), (size_t)kFrames);
    for (int i = 0; i < kFrames; i++) {
        std::vector<uint8> expected = Frame(i);
        int differing = 0;
        // Three of the four bytes are compared, as the fourth holds no colour. The sum is the
        // number of differing pixels, and the message adds the number the frame carries, which
        // tells a misplaced frame from a damaged one.
        for (size_t p = 0; p < (size_t)kWidth * kHeight; p++)
            differing += std::memcmp(&frames[i][p * 4], &expected[p * 4], 3) != 0;
        EXPECT_EQ(differing, 0) << "frame " << i << " (carries "
                                << clipmaker::ReadFrameNumber(frames[i].data(), kWidth, kHeight,
                                                              kWidth * 4)
                                << ")";
    }
}

TEST_F(MovieWriterTest, H264FramesStayWithin40DecibelsByTheToolsPsnrFilter)
{
    constexpr int kFrames = 300;
    std::string path = Path("close.mp4");
    Writer writer = OpenFile(path, "mp4", "libx264", 0.8f, "veryfast");
    ASSERT_EQ(writer.status, B_OK);
    media_write_stats stats = WriteAll(writer, kFrames);
    EXPECT_EQ(stats.frames_written, kFrames);

    // All the reference frames are joined into one block, which the tool reads from its standard
    // input as raw video; it has no headers, so size, pixel format and rate must be given in the
    // arguments.
    std::vector<uint8_t> reference;
    for (int i = 0; i < kFrames; i++) {
        std::vector<uint8> frame = Frame(i);
        reference.insert(reference.end(), frame.begin(), frame.end());
    }
    // Paired by frame number, not by time, and compared in the stream's
    // YUV planes, as codecs are judged: in RGB the pattern's one-pixel
    // colour edges lose to 4:2:0 chroma itself (some 27 dB), whatever the
    // encoder does.
    std::string log = Path("psnr.log");
    std::string error;
    // Input 0 is the reference and input 1 the movie. Setting the time base to 1/30 and the time
    // to N puts frame N at N/30 in both, so frame 12 meets frame 12 whatever time the container
    // holds for it. The psnr filter writes a line per frame to the log, and the null output throws
    // the pictures away.
    int status = clipmaker::RunTool(
        {"-f", "rawvideo", "-pix_fmt", "bgr0", "-s",
         std::to_string(kWidth) + "x" + std::to_string(kHeight), "-r", "30", "-i", "pipe:0", "-i",
         path, "-lavfi",
         "[0:v]settb=1/30,setpts=N[ref];[1:v]settb=1/30,setpts=N[out];[out][ref]psnr=stats_file=" +
             log,
         "-f", "null", "-"},
        reference, nullptr, &error);
    ASSERT_EQ(status, 0) << error;
    std::ifstream in(log);
    std::string line;
    int lines = 0;
    double worst = 1000;
    while (std::getline(in, line)) {
        size_t at = line.find("psnr_avg:");
        ASSERT_NE(at, std::string::npos) << line;
        // The label is 9 characters long, and the value runs from there to the next space. For
        // "psnr_avg:43.21 psnr_y" the space is 14 past the label's start, so 14 - 9 = 5 characters
        // are taken: "43.21".
        std::string value = line.substr(at + 9, line.find(' ', at) - at - 9);
        // Identical frames are logged as "inf"; 1000 keeps them out of the way of the minimum.
        double psnr = value == "inf" ? 1000 : std::stod(value);
        worst = std::min(worst, psnr);
        EXPECT_GE(psnr, 40.0) << line;
        lines++;
    }
    // An empty or short log would otherwise pass, because the loop checks just the lines it finds.
    EXPECT_EQ(lines, kFrames);
    std::printf("H.264 worst frame: %.1f dB\n", worst);
}

TEST_F(MovieWriterTest, EveryFormatAndCodecPairReadsBackInOrder)
{
    struct Case {
        const char* format;
        const char* codec;
        const char* extension;
    } cases[] = {
        {"matroska", "libx264", "mkv"}, {"matroska", "prores", "mkv"}, {"mov", "libx264", "mov"},
        {"mov", "prores", "mov"},       {"flv", "libx264", "flv"},     {"mpegts", "libx264", "ts"},
    };
    constexpr int kFrames = 24;
    // In RGB, subsampled chroma keeps the pattern above this (a frame from
    // elsewhere in the clip scores below 20).
    constexpr double kMinimumPsnr = 25;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.codec);
        // Codec and extension together make the name unique, so no pair overwrites the file of
        // another.
        std::string path = Path(std::string("pair-") + c.codec + "." + c.extension);
        Writer writer = OpenFile(path, c.format, c.codec);
        ASSERT_EQ(writer.status, B_OK);
        media_write_stats stats = WriteAll(writer, kFrames);
        EXPECT_EQ(stats.frames_written, kFrames);
        std::vector<std::vector<uint8_t>> frames = DecodeAll(path);
        ASSERT_EQ(frames.size(), (size_t)kFrames);
        for (int i = 0; i < kFrames; i++) {
            // Two separate checks: the number carried in the picture proves the order, the PSNR
            // that the rest of the picture belongs to that frame.
            EXPECT_EQ(clipmaker::ReadFrameNumber(frames[i].data(), kWidth, kHeight, kWidth * 4), i);
            EXPECT_GE(Psnr(frames[i].data(), Frame(i).data(), (size_t)kWidth * kHeight),
                      kMinimumPsnr)
                << "frame " << i;
        }
    }
}

TEST_F(MovieWriterTest, FramesKeepTheCallersTimes)
{
    // A show that slowed down and caught up again: uneven gaps.
    const bigtime_t gaps[] = {33333, 33333,  50000, 100000, 16667,
                              33333, 250000, 33333, 40000,  33333};
    std::string path = Path("times.mkv");
    Writer writer = OpenFile(path, "matroska", "ffv1");
    ASSERT_EQ(writer.status, B_OK);
    std::vector<bigtime_t> times;
    // The caller's clock starts at 5 seconds, but the movie is expected to start at 0. The times
    // to find are therefore relative to the first frame: 0, 33333, 66666, 116666 and so on.
    bigtime_t time = 5000000;
    for (int i = 0; i <= 10; i++) {
        std::vector<uint8> bits = Frame(i);
        media_encode_info info = {0, time};
        ASSERT_EQ(writer.track->WriteFrames(bits.data(), 1, &info), B_OK);
        times.push_back(time - 5000000);
        // Eleven frames have ten gaps between them; the test keeps the last round from reading
        // past the table.
        if (i < 10)
            time += gaps[i];
    }
    ASSERT_EQ(writer.file->CloseFile(), B_OK);

    entry_ref ref = RefFor(path);
    BMediaFile file(&ref);
    ASSERT_EQ(file.InitCheck(), B_OK);
    BMediaTrack* track = file.TrackAt(0);
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->CountFrames(), 11);
    std::vector<uint8> bits((size_t)kWidth * kHeight * 4);
    for (int i = 0; i <= 10; i++) {
        int64 count;
        media_header header;
        ASSERT_EQ(track->ReadFrames(bits.data(), &count, &header), B_OK);
        // Matroska times are commonly kept in whole milliseconds, so 33333 may come back as 33000.
        // A tolerance of 1000 microseconds allows for that rounding and is far below the smallest
        // gap, 16667.
        EXPECT_NEAR(header.start_time, times[i], 1000) << "frame " << i;
        EXPECT_EQ(clipmaker::ReadFrameNumber(bits.data(), kWidth, kHeight, kWidth * 4), i);
    }
}

TEST_F(MovieWriterTest, RowsWithPaddingAreWrittenWithoutIt)
{
    // 64 bytes more than a row of pixels needs, so a writer that took rows as packed would shift
    // the picture further with every row.
    constexpr uint32 kStride = kWidth * 4 + 64;
    std::string path = Path("stride.mkv");
    entry_ref ref = RefFor(path);
    media_file_format fileFormat = FileFormat("matroska");
    BMediaFile file(&ref, &fileFormat);
    media_format format = VideoFormat(kWidth, kHeight, kRate, 0, kStride);
    media_codec_info codec = Codec("ffv1");
    BMediaTrack* track = file.CreateTrack(&format, &codec);
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->InitCheck(), B_OK);
    // CreateTrack is handed the format by pointer; the row length asked for must still be there
    // afterwards.
    EXPECT_EQ(format.u.encoded_video.output.display.bytes_per_row, kStride);
    ASSERT_EQ(file.CommitHeader(), B_OK);
    // The padding is filled with a value that would show up as wrong pixels if it got into the
    // movie. The loop below overwrites just the picture part of each row, so the filling lasts
    // through all three frames.
    std::vector<uint8> padded((size_t)kStride * kHeight, 0x55);
    for (int i = 0; i < 3; i++) {
        std::vector<uint8> bits = Frame(i);
        for (int y = 0; y < kHeight; y++)
            std::memcpy(&padded[(size_t)y * kStride], &bits[(size_t)y * kWidth * 4], kWidth * 4);
        media_encode_info info = {0, i * kFrameUs};
        ASSERT_EQ(track->WriteFrames(padded.data(), 1, &info), B_OK);
        track->Flush();
    }
    ASSERT_EQ(file.CloseFile(), B_OK);
    std::vector<std::vector<uint8_t>> frames = DecodeAll(path);
    ASSERT_EQ(frames.size(), 3u);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(Psnr(frames[i].data(), Frame(i).data(), (size_t)kWidth * kHeight), 1000)
            << "frame " << i;
}

TEST_F(MovieWriterTest, AWriterThatFallsBehindDropsFramesAndCountsThem)
{
    // Handed in far faster than FFV1 encodes them: the caller is never held
    // up, the frames that find the queue full are dropped, the others are
    // written in order.
    constexpr int kFrames = 400;
    std::string path = Path("behind.mkv");
    Writer writer = OpenFile(path, "matroska", "ffv1");
    ASSERT_EQ(writer.status, B_OK);
    int taken = 0;
    int refused = 0;
    // One picture serves for all frames and gets a new number each time, which keeps the caller's
    // own work small enough to outrun the encoder.
    std::vector<uint8> bits = Frame(0);
    for (int i = 0; i < kFrames; i++) {
        StampNumber(i, bits.data());
        media_encode_info info = {0, i * kFrameUs};
        status_t status = writer.track->WriteFrames(bits.data(), 1, &info);
        // A full queue, B_WOULD_BLOCK, is the one refusal allowed; any other error ends the test.
        // Refused frames are not tried again, so taken and refused add up to kFrames.
        ASSERT_TRUE(status == B_OK || status == B_WOULD_BLOCK) << status;
        (status == B_OK ? taken : refused)++;
    }
    ASSERT_EQ(writer.file->CloseFile(), B_OK);
    media_write_stats stats;
    writer.file->GetWriteStats(&stats);
    EXPECT_EQ(stats.frames_written, taken);
    EXPECT_EQ(stats.frames_dropped, refused);
    // If nothing was refused, the counts above agree without a single drop having been tested.
    EXPECT_GT(refused, 0) << "the encoder kept up; the test needs a faster caller";

    std::vector<std::vector<uint8_t>> frames = DecodeAll(path);
    ASSERT_EQ(frames.size(), (size_t)taken);
    // Numbers must rise but may skip: 4, 5, 9 is fine where frames were dropped, while 5, 5 or 5,
    // 4 means a frame was repeated or out of order.
    int previous = -1;
    for (const auto& frame : frames) {
        int number = clipmaker::ReadFrameNumber(frame.data(), kWidth, kHeight, kWidth * 4);
        EXPECT_GT(number, previous);
        previous = number;
    }
}

TEST_F(MovieWriterTest, FormatsAndEncodersAreListed)
{
    std::vector<std::string> formats;
    media_file_format format;
    // The cookie carries the position from call to call and has to start at 0; it is set back
    // before each list of encoders below.
    int32 cookie = 0;
    while (get_next_file_format(&cookie, &format) == B_OK) {
        formats.push_back(format.short_name);
        EXPECT_TRUE(format.capabilities & B_WRITABLE);
        bool streams =
            std::string(format.short_name) == "flv" || std::string(format.short_name) == "mpegts";
        // Compared both ways, so a format that wrongly gains the flag fails as well as one that
        // loses it.
        EXPECT_EQ((format.capabilities & B_STREAMABLE) != 0, streams) << format.short_name;
    }
    // The vectors are compared in order, so moving a format in the list fails the test as much as
    // removing it.
    EXPECT_EQ(formats, (std::vector<std::string>{"mp4", "matroska", "mov", "flv", "mpegts"}));

    // The encoders offered depend on container and picture size. At the odd width 321 libx264 is
    // expected to drop out of the Matroska list, since 4:2:0 chroma has half the width and needs
    // an even number of columns.
    struct Case {
        const char* format;
        int width;
        std::vector<std::string> codecs;
    } cases[] = {
        {"matroska", kWidth, {"libx264", "ffv1", "prores"}},
        {"matroska", 321, {"ffv1", "prores"}},
        {"mp4", kWidth, {"libx264"}},
        {"mov", kWidth, {"libx264", "prores"}},
        {"flv", kWidth, {"libx264"}},
    };
    for (const Case& c : cases) {
        media_file_format fileFormat = FileFormat(c.format);
        media_format input = VideoFormat(c.width, kHeight);
        media_format output;
        media_codec_info codec;
        std::vector<std::string> found;
        cookie = 0;
        while (get_next_encoder(&cookie, &fileFormat, &input, &output, &codec) == B_OK) {
            found.push_back(codec.short_name);
            // Each encoder found must also describe what it would produce: encoded video, whose
            // encoding is the id of the codec returned with it.
            EXPECT_EQ(output.type, B_MEDIA_ENCODED_VIDEO);
            EXPECT_EQ(output.u.encoded_video.encoding, (uint32)codec.id);
        }
        EXPECT_EQ(found, c.codecs) << c.format << " " << c.width;
    }
}

} // namespace
