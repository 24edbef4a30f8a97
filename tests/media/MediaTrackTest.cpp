// Decoding, seeking and backward reading against the ffmpeg tool as oracle,
// for every codec and container the media kit promises.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "ClipMaker.h"
#include "MediaFile.h"
#include "OS.h"
#include "private/TrackStats.h"

namespace {

// Where -g 12 is given, the 60 frames fall into five groups with key frames at 0, 12, 24, 36 and
// 48. kGroup must agree with the -g values written out below, and the other three with ClipSpec's
// defaults, which most entries of kCodecs rely on.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kFrames = 60;
constexpr int kGroup = 12;

const std::vector<std::string> kX264 = {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18",
                                        "-g", "12", "-bf", "2", "-pix_fmt", "yuv420p"};
const std::vector<std::string> kMpeg4 = {"-c:v", "mpeg4", "-q:v", "2", "-g", "12", "-bf", "2"};

// The MediaTrackTest suite runs once for each entry. The name serves as test name and as key in
// ClipStore, so it must be unique and made of letters, digits and underscores.
const clipmaker::ClipSpec kCodecs[] = {
    {"h264_mp4", "mp4", kX264},
    {"h264_mov", "mov", kX264},
    {"h264_avi", "avi", kX264},
    {"h264_mkv", "mkv", kX264},
    {"mpeg4_avi", "avi", kMpeg4},
    {"mpeg4_mp4", "mp4", kMpeg4},
    {"mjpeg_avi", "avi", {"-c:v", "mjpeg", "-q:v", "2"}},
    {"vp9_webm",
     "webm",
     {"-c:v", "libvpx-vp9", "-crf", "20", "-b:v", "0", "-g", "12", "-deadline", "realtime",
      "-cpu-used", "8"}},
    {"ffv1_mkv", "mkv", {"-c:v", "ffv1", "-g", "12"}},
    // Millisecond timestamps at 29.97 frames per second.
    {"h264_mkv_ntsc", "mkv", kX264, kWidth, kHeight, kFrames, 30000, 1001},
    // Leading B-frames that refer to the group before.
    {"h264_open_gop",
     "mp4",
     {"-c:v", "libx264", "-preset", "veryfast", "-g", "12", "-bf", "3", "-x264-params",
      "open-gop=1", "-pix_fmt", "yuv420p"}},
    // A picture size that is no multiple of the blocks codecs work in.
    {"ffv1_odd_size", "avi", {"-c:v", "ffv1"}, 97, 75, kFrames},
    // Containers whose streams appear only as their packets are read.
    {"flv1_flv", "flv", {"-c:v", "flv1", "-g", "12"}},
    {"mpeg2_mpg", "mpg", {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2"}},
    {"mpeg2_vob", "vob", {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12"}},
};

} // namespace

namespace clipmaker {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// ClipSpec. Without it a failing test would print the bytes of the spec.
void PrintTo(const ClipSpec& spec, std::ostream* os)
{
    *os << spec.name;
}
} // namespace clipmaker

namespace {

struct Clip {
    std::string path;
    std::vector<std::vector<uint8_t>> oracle;
};

// Clips are made once per run and shared by the tests of their codec.
class ClipStore : public ::testing::Environment {
public:
    static ClipStore* Get() { return sInstance; }
    void SetUp() override { fDirectory = clipmaker::MakeTempDir("tc-media-"); }
    void TearDown() override { clipmaker::RemoveTree(fDirectory); }

    // Returns the clip made earlier or makes it now, together with the tool's decoding of it. A
    // failure is kept as a null entry: the test that ran into it records the failure, and later
    // ones get null at once without another try. The store keeps ownership, and the pointer stays
    // valid as the map grows, since each clip lies in its own allocation. Specs are told apart by
    // name alone.
    const Clip* For(const clipmaker::ClipSpec& spec)
    {
        auto it = fClips.find(spec.name);
        if (it != fClips.end())
            return it->second.get();
        auto clip = std::make_unique<Clip>();
        std::string error;
        if (!clipmaker::MakeClip(fDirectory, spec, &clip->path, &error) ||
            !clipmaker::DecodeAllWithTool(clip->path, spec.width, spec.height, &clip->oracle, &error)) {
            ADD_FAILURE() << spec.name << ": " << error;
            clip.reset();
        }
        return (fClips[spec.name] = std::move(clip)).get();
    }

    const std::string& Directory() const { return fDirectory; }

    static ClipStore* sInstance;

private:
    std::string fDirectory;
    std::map<std::string, std::unique_ptr<Clip>> fClips;
};

// Registering during static initialisation has the environment in place before the tests run.
// GoogleTest takes ownership of it, so nothing here deletes it.
ClipStore* ClipStore::sInstance = static_cast<ClipStore*>(::testing::AddGlobalTestEnvironment(new ClipStore));

entry_ref RefFor(const std::string& path)
{
    size_t slash = path.rfind('/');
    return entry_ref(path.substr(0, slash).c_str(), path.substr(slash + 1).c_str());
}

// Opens the first track and asks for B_RGB32 rows of bytesPerRow bytes.
struct OpenClip {
    OpenClip(const std::string& path, uint32 bytesPerRow, int width = kWidth, int height = kHeight)
        : ref(RefFor(path)), file(&ref)
    {
        // Leaving early keeps track null and negotiated at B_NO_INIT, so a test that asserts on
        // negotiated stops before it uses the track.
        if (file.InitCheck() != B_OK)
            return;
        track = file.TrackAt(0);
        if (!track)
            return;
        media_format format;
        // Fields left at 0 mean that the track may choose, so bytesPerRow 0 gives rows of width *
        // 4 bytes.
        std::memset(&format, 0, sizeof(format));
        format.u.raw_video.display.format = B_RGB32;
        format.u.raw_video.display.line_width = width;
        format.u.raw_video.display.line_count = height;
        format.u.raw_video.display.bytes_per_row = bytesPerRow;
        negotiated = track->DecodedFormat(&format);
    }
    // Must stay declared before file: members are initialised in this order, and file is built
    // from the address of ref.
    entry_ref ref;
    BMediaFile file;
    BMediaTrack* track = nullptr;
    status_t negotiated = B_NO_INIT;
};

::testing::AssertionResult SameFrame(const std::vector<uint8_t>& buffer, uint32 bytesPerRow,
                                     const std::vector<uint8_t>& expected, int64 frame, int width = kWidth,
                                     int height = kHeight)
{
    // Compares row by row, since the buffer may have padding behind each row and the expected
    // picture has none. At 160 pixels and 676 bytes a row, row 2 starts at byte 1352 in the buffer
    // and at 1280 in the expected picture.
    for (int y = 0; y < height; y++) {
        if (std::memcmp(buffer.data() + (size_t)y * bytesPerRow, expected.data() + (size_t)y * width * 4,
                        width * 4) != 0)
            return ::testing::AssertionFailure() << "frame " << frame << " differs in row " << y;
    }
    return ::testing::AssertionSuccess();
}

class MediaTrackTest : public ::testing::TestWithParam<clipmaker::ClipSpec> {
protected:
    void SetUp() override
    {
        fClip = ClipStore::Get()->For(GetParam());
        // The failure was recorded when making the clip was tried, so skipping here does not hide
        // it and keeps the tests from using a null clip.
        if (!fClip)
            GTEST_SKIP() << "no clip";
        ASSERT_EQ((int)fClip->oracle.size(), kFrames);
    }

    const Clip* fClip = nullptr;
    const int W = GetParam().width;
    const int H = GetParam().height;
    // Length of one frame in microseconds: a rate of 30000 / 1001 gives 33366.7.
    const double fPeriodUs = 1e6 * GetParam().rateDenominator / GetParam().rateNumerator;
};

TEST_P(MediaTrackTest, DescribesTheTrack)
{
    OpenClip clip(fClip->path, 0, W, H);
    ASSERT_EQ(clip.file.InitCheck(), B_OK);
    ASSERT_NE(clip.track, nullptr);
    EXPECT_EQ(clip.track->InitCheck(), B_OK);
    media_format format;
    ASSERT_EQ(clip.track->EncodedFormat(&format), B_OK);
    EXPECT_EQ(format.type, B_MEDIA_ENCODED_VIDEO);
    EXPECT_EQ(format.u.encoded_video.output.display.line_width, (uint32)W);
    EXPECT_EQ(format.u.encoded_video.output.display.line_count, (uint32)H);
    EXPECT_EQ(clip.track->CountFrames(), kFrames);
    EXPECT_NEAR((double)clip.track->Duration(), kFrames * fPeriodUs, 1000.0);
    EXPECT_EQ(clip.track->CurrentFrame(), 0);

    // The test a movie player makes before accepting a file.
    format.u.encoded_video.output = media_raw_video_format::wildcard;
    // The request is written through the encoded half of the format and must come back as raw
    // video, with the row length filled in.
    format.u.encoded_video.output.display.format = B_RGB32;
    EXPECT_EQ(clip.track->DecodedFormat(&format), B_OK);
    EXPECT_EQ(format.type, B_MEDIA_RAW_VIDEO);
    EXPECT_EQ(format.u.raw_video.display.format, B_RGB32);
    EXPECT_EQ(format.u.raw_video.display.bytes_per_row, (uint32)W * 4);
}

TEST_P(MediaTrackTest, ForwardReadsMatchTheToolFrameByFrame)
{
    // Each row gets 36 bytes of padding, filled with 0xab. A reader that ignores the negotiated
    // row length would shift the rows or overwrite the filling.
    const uint32 stride = W * 4 + 36;
    OpenClip clip(fClip->path, stride, W, H);
    ASSERT_EQ(clip.negotiated, B_OK);
    std::vector<uint8_t> buffer((size_t)stride * H, 0xab);
    for (int64 i = 0; i < kFrames; i++) {
        int64 count = -1;
        media_header header;
        ASSERT_EQ(clip.track->ReadFrames(buffer.data(), &count, &header), B_OK) << "frame " << i;
        EXPECT_EQ(count, 1);
        EXPECT_EQ(header.u.raw_video.field_sequence, (uint32)i);
        EXPECT_NEAR((double)header.start_time, i * fPeriodUs, 1000.0);
        ASSERT_TRUE(SameFrame(buffer, stride, fClip->oracle[i], i, W, H));
        // The number carried by the picture itself is a second witness, independent of the tool's
        // decoding.
        EXPECT_EQ(clipmaker::ReadFrameNumber(buffer.data(), W, H, stride), i);
        EXPECT_EQ(clip.track->CurrentFrame(), i + 1);
    }
    for (int y = 0; y < H; y++)
        for (uint32 x = W * 4; x < stride; x++)
            ASSERT_EQ(buffer[(size_t)y * stride + x], 0xab) << "row padding written";
    int64 count = -1;
    EXPECT_EQ(clip.track->ReadFrames(buffer.data(), &count, nullptr), B_LAST_BUFFER_ERROR);
    EXPECT_EQ(count, 0);
}

TEST_P(MediaTrackTest, SelectedFrameMatchesTheToolsSelectFilter)
{
    // Frame 31 lies inside the group that starts at 24, so in clips with groups of 12 decoding has
    // to begin at the key frame and run on.
    const int n = kFrames / 2 + 1;
    std::vector<uint8_t> expected;
    std::string error;
    ASSERT_TRUE(clipmaker::DecodeOneWithTool(fClip->path, W, H, n, &expected, &error)) << error;
    OpenClip clip(fClip->path, 0, W, H);
    ASSERT_EQ(clip.negotiated, B_OK);
    int64 frame = n;
    ASSERT_EQ(clip.track->SeekToFrame(&frame, B_MEDIA_SEEK_CLOSEST_BACKWARD), B_OK);
    std::vector<uint8_t> buffer((size_t)W * 4 * H);
    int64 count;
    ASSERT_EQ(clip.track->ReadFrames(buffer.data(), &count, nullptr), B_OK);
    EXPECT_TRUE(SameFrame(buffer, W * 4, expected, n, W, H));
}

TEST_P(MediaTrackTest, SeeksLandOnTheExactFrame)
{
    OpenClip clip(fClip->path, 0, W, H);
    ASSERT_EQ(clip.negotiated, B_OK);
    std::vector<uint8_t> buffer((size_t)W * 4 * H);
    // Forward and backward, across group boundaries, onto and beside key frames.
    const int64 targets[] = {37, 5, 59, 0, 12, 11, 24, 23, 58, 1, 36, 48, 47, 30};
    const int32 flags[] = {B_MEDIA_SEEK_CLOSEST_FORWARD, B_MEDIA_SEEK_CLOSEST_BACKWARD};
    int k = 0;
    for (int64 target : targets) {
        int64 frame = target;
        // The direction flag alternates. With either one the track must land on the very frame
        // asked for and not on a key frame near it.
        ASSERT_EQ(clip.track->SeekToFrame(&frame, flags[k++ % 2]), B_OK);
        EXPECT_EQ(frame, target);
        EXPECT_EQ(clip.track->CurrentFrame(), target);
        int64 count;
        ASSERT_EQ(clip.track->ReadFrames(buffer.data(), &count, nullptr), B_OK);
        ASSERT_TRUE(SameFrame(buffer, W * 4, fClip->oracle[target], target, W, H));
        EXPECT_EQ(clip.track->CurrentFrame(), target + 1);
    }
    // Past either end the position is clamped; at the end reads fail.
    int64 frame = kFrames + 10;
    // 70 becomes 60, the position behind the last frame: valid to seek to, but with nothing to
    // read.
    ASSERT_EQ(clip.track->SeekToFrame(&frame, B_MEDIA_SEEK_CLOSEST_BACKWARD), B_OK);
    EXPECT_EQ(frame, kFrames);
    int64 count;
    EXPECT_EQ(clip.track->ReadFrames(buffer.data(), &count, nullptr), B_LAST_BUFFER_ERROR);
    frame = -3;
    ASSERT_EQ(clip.track->SeekToFrame(&frame, B_MEDIA_SEEK_CLOSEST_FORWARD), B_OK);
    EXPECT_EQ(frame, 0);

    // By time: the frame showing at that moment.
    bigtime_t time = (bigtime_t)(17.5 * fPeriodUs);
    // 17.5 frame lengths lies halfway through frame 17. The time handed back is that frame's
    // start, not the time asked for.
    ASSERT_EQ(clip.track->SeekToTime(&time, B_MEDIA_SEEK_CLOSEST_BACKWARD), B_OK);
    EXPECT_EQ(clip.track->CurrentFrame(), 17);
    EXPECT_NEAR((double)time, 17 * fPeriodUs, 1000.0);
    EXPECT_NEAR((double)clip.track->CurrentTime(), 17 * fPeriodUs, 1000.0);
    ASSERT_EQ(clip.track->ReadFrames(buffer.data(), &count, nullptr), B_OK);
    EXPECT_TRUE(SameFrame(buffer, W * 4, fClip->oracle[17], 17, W, H));
}

TEST_P(MediaTrackTest, BackwardPlayDecodesEachFrameAboutOnce)
{
    OpenClip clip(fClip->path, 0, W, H);
    ASSERT_EQ(clip.negotiated, B_OK);
    std::vector<uint8_t> buffer((size_t)W * 4 * H);
    // As a player going backwards: read a frame, seek to the one before.
    for (int64 target = kFrames - 1; target >= 0; target--) {
        // SeekToFrame writes the frame it reached back through the pointer, so it gets a copy and
        // not the loop counter.
        int64 frame = target;
        ASSERT_EQ(clip.track->SeekToFrame(&frame, B_MEDIA_SEEK_CLOSEST_BACKWARD), B_OK);
        int64 count;
        ASSERT_EQ(clip.track->ReadFrames(buffer.data(), &count, nullptr), B_OK) << "frame " << target;
        ASSERT_TRUE(SameFrame(buffer, W * 4, fClip->oracle[target], target, W, H));
    }
    // The first bound is 60 * 11 / 10 + 12 = 78 decodes. If no frames were kept, each step back
    // would decode from the key frame again: 1 + 2 + ... + 12 = 78 for one group of 12 and 390 for
    // all five.
    kit_private::FrameStoreStats stats = kit_private::MediaTrackAccess::Stats(clip.track);
    // The first step decodes the last group up to its end; after that about
    // one decode per frame (the decoder ahead may race the reader for one).
    EXPECT_LE(stats.decodedFrames, kFrames * 11 / 10 + kGroup);
    EXPECT_LE(stats.peakCachedBytes, (kGroup + 2) * stats.frameBytes);
}

TEST_P(MediaTrackTest, BackAndForthTurnsWithoutLosingFrames)
{
    OpenClip clip(fClip->path, 0, W, H);
    ASSERT_EQ(clip.negotiated, B_OK);
    std::vector<uint8_t> buffer((size_t)W * 4 * H);
    // Up from 20 to 49, down to 8 and up to 29. The frame at each turn, 49 and 8, is read twice.
    std::vector<int64> order;
    for (int64 i = 20; i < 50; i++)
        order.push_back(i);
    for (int64 i = 49; i >= 8; i--)
        order.push_back(i);
    for (int64 i = 8; i < 30; i++)
        order.push_back(i);
    int64 expectedPosition = 20;
    int64 frame = 20;
    ASSERT_EQ(clip.track->SeekToFrame(&frame, B_MEDIA_SEEK_CLOSEST_FORWARD), B_OK);
    for (int64 target : order) {
        // A read leaves the position one frame further on, so going up needs no seek, while each
        // step down and each turn does. After frame 49 the position is 50, and the second read of
        // 49 has to seek.
        if (target != expectedPosition) {
            frame = target;
            ASSERT_EQ(clip.track->SeekToFrame(&frame, B_MEDIA_SEEK_CLOSEST_BACKWARD), B_OK);
        }
        int64 count;
        ASSERT_EQ(clip.track->ReadFrames(buffer.data(), &count, nullptr), B_OK) << "frame " << target;
        ASSERT_TRUE(SameFrame(buffer, W * 4, fClip->oracle[target], target, W, H));
        expectedPosition = target + 1;
    }
}

TEST_P(MediaTrackTest, BackwardLoopsStayExact)
{
    OpenClip clip(fClip->path, 0, W, H);
    ASSERT_EQ(clip.negotiated, B_OK);
    std::vector<uint8_t> buffer((size_t)W * 4 * H);
    // As a player looping backwards: down to the start, then back to the end.
    struct Range {
        int64 start, end;
    } ranges[] = {{20, 50}, {0, kFrames}, {26, 34}};
    // All ranges run on one track, so frames kept for one must not disturb the next. The first
    // starts and ends inside groups, the second is the whole clip, and the third lies within the
    // frames 24 to 35.
    for (const Range& range : ranges) {
        for (int loop = 0; loop < 3; loop++) {
            for (int64 target = range.end - 1; target >= range.start; target--) {
                int64 frame = target;
                ASSERT_EQ(clip.track->SeekToFrame(&frame, B_MEDIA_SEEK_CLOSEST_BACKWARD), B_OK);
                int64 count;
                ASSERT_EQ(clip.track->ReadFrames(buffer.data(), &count, nullptr), B_OK) << "frame " << target;
                ASSERT_TRUE(SameFrame(buffer, W * 4, fClip->oracle[target], target, W, H));
            }
            int64 end = range.end;
            ASSERT_EQ(clip.track->SeekToFrame(&end, B_MEDIA_SEEK_CLOSEST_BACKWARD), B_OK);
        }
    }
    // The counters run from the opening of the track, so the bound covers all three ranges: 3 *
    // (50 + 60 + 34) + 6 * 12 = 504 decodes.
    kit_private::FrameStoreStats stats = kit_private::MediaTrackAccess::Stats(clip.track);
    // Each loop decodes at most the groups it touches once, from their key frames.
    EXPECT_LE(stats.decodedFrames, 3 * (50 + kFrames + 34) + 6 * kGroup);
    EXPECT_LE(stats.peakCachedBytes, (kGroup + 2) * stats.frameBytes);
}

// Waits for the track's preparation for the next jump, bounded: the reads
// after a jump are checked for what they decode, not timed.
void WaitUntil(BMediaTrack* track, bool (*ready)(const kit_private::FrameStoreStats&))
{
    // At most 2000 waits of 5000 microseconds, about 10 seconds. Running out of time is not
    // reported here; the checks after the read show whether the preparation was there.
    for (int i = 0; i < 2000 && !ready(kit_private::MediaTrackAccess::Stats(track)); i++)
        snooze(5000);
}

TEST_P(MediaTrackTest, ToldLoopsJumpAndTurnWithoutDecodingAGroup)
{
    // Starts and ends inside groups of 12, and one end on a key frame, where
    // the turn goes back into the group before it.
    struct Case {
        media_loop_mode mode;
        int64 start, end;
    } cases[] = {{B_MEDIA_LOOP_FORWARD, 20, 46}, {B_MEDIA_LOOP_BACKWARD, 20, 46},
                 {B_MEDIA_LOOP_BACK_AND_FORTH, 20, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        OpenClip clip(fClip->path, 0, W, H);
        ASSERT_EQ(clip.negotiated, B_OK);
        BMediaTrack* track = clip.track;
        ASSERT_EQ(track->SetLoop(c.start, c.end, c.mode), B_OK);
        // The reads a looping player makes, with the ones right after a jump
        // or turn marked, and what the track prepares for each.
        struct Read {
            // landing marks the reads whose cost is checked. parked tells what to wait for before
            // such a read: a parked decoder if true, an end to the decoding ahead if false.
            int64 frame;
            bool landing;
            bool parked; // else: nothing decoding ahead
        };
        std::vector<Read> reads;
        for (int pass = 0; pass < 3; pass++) {
            bool again = pass > 0;
            if (c.mode == B_MEDIA_LOOP_FORWARD) {
                for (int64 f = c.start; f < c.end; f++)
                    reads.push_back({f, again && f <= c.start + 1, true});
            } else if (c.mode == B_MEDIA_LOOP_BACKWARD) {
                for (int64 f = c.end - 1; f >= c.start; f--)
                    reads.push_back({f, again && f == c.end - 1, false});
            } else {
                // The first pass reads 20 to 47 and turns on 47. Later ones start at 21, as 20 was
                // just read, and go up to 48 itself, a key frame in groups of 12.
                for (int64 f = again ? c.start + 1 : c.start; f <= (again ? c.end : c.end - 1); f++)
                    reads.push_back({f, again && f == c.start + 1, true});
                // The step from 48 to 47 leaves one group for the end of the one before.
                // Unprepared, that is the costliest frame to reach: all 12 from key frame 36 on
                // would have to be decoded.
                for (int64 f = c.end - 1; f >= c.start; f--)
                    reads.push_back({f, again && f == c.end - 1 && c.end < kFrames, false});
            }
        }
        std::vector<uint8_t> buffer((size_t)W * 4 * H);
        for (const Read& read : reads) {
            if (read.landing && read.parked) {
                WaitUntil(track, [](const kit_private::FrameStoreStats& s) { return s.parkedFrame >= 0; });
            } else if (read.landing) {
                WaitUntil(track, [](const kit_private::FrameStoreStats& s) { return !s.decodingAhead; });
            }
            // Taken after the wait and before the seek, so the differences below belong to this
            // one step of the player.
            kit_private::FrameStoreStats before = kit_private::MediaTrackAccess::Stats(track);
            if (track->CurrentFrame() != read.frame) {
                int64 frame = read.frame;
                ASSERT_EQ(track->SeekToFrame(&frame, B_MEDIA_SEEK_CLOSEST_BACKWARD), B_OK);
            }
            int64 count;
            ASSERT_EQ(track->ReadFrames(buffer.data(), &count, nullptr), B_OK) << "frame " << read.frame;
            ASSERT_TRUE(SameFrame(buffer, W * 4, fClip->oracle[read.frame], read.frame, W, H));
            if (read.landing) {
                kit_private::FrameStoreStats after = kit_private::MediaTrackAccess::Stats(track);
                // One decode is the frame itself. An unprepared jump to 20 would start at key
                // frame 12 and cost nine. The read must not have had to wait either.
                EXPECT_LE(after.readDecodedFrames - before.readDecodedFrames, 1) << "frame " << read.frame;
                EXPECT_EQ(after.waits, before.waits) << "frame " << read.frame;
            }
        }
        kit_private::FrameStoreStats stats = kit_private::MediaTrackAccess::Stats(track);
        // A group, the frames beside it, and the return from 20 up to the key frame at 24.
        EXPECT_LE(stats.peakCachedBytes, (kGroup + 3 + 4) * stats.frameBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, MediaTrackTest, ::testing::ValuesIn(kCodecs),
                         [](const ::testing::TestParamInfo<clipmaker::ClipSpec>& info) { return info.param.name; });

// Loops across key frames 250 apart, read as a player reads them, with a
// decoder ahead that is done before each read (as a fast one is): after the
// first pass no read decodes more than its own frame, and the frames shown
// cost at most 1.1 decodes each, counted by the store.
TEST(MediaTrackLongGroupTest, LoopsAcrossKeyFramesDecodeEachFrameAboutOnce)
{
    // Wide enough for the frame numbers the clip's pictures carry.
    constexpr int kLongWidth = 192;
    std::string directory = clipmaker::MakeTempDir("tc-longgroup-");
    // Equal -g and -keyint_min and a scene cut threshold of 0 keep the encoder from adding key
    // frames of its own, so they lie at 0, 250 and 500 of the 560 frames.
    clipmaker::ClipSpec spec{"gop250", "mp4",
                             {"-c:v", "libx264", "-preset", "ultrafast", "-g", "250", "-keyint_min", "250",
                              "-sc_threshold", "0", "-bf", "0", "-pix_fmt", "yuv420p"},
                             kLongWidth, 48, 560};
    std::string path, error;
    ASSERT_TRUE(clipmaker::MakeClip(directory, spec, &path, &error)) << error;
    // The ranges of 300 frames cross two key frames, the short ones around 500 cross one. The
    // last, 245 to 249, ends just before the key frame at 250: a jump back that had to decode from
    // frame 0 would cost 246 decodes for one picture.
    struct Case {
        media_loop_mode mode;
        int64 start, end;
    } cases[] = {{B_MEDIA_LOOP_BACK_AND_FORTH, 240, 540}, {B_MEDIA_LOOP_FORWARD, 240, 540},
                 {B_MEDIA_LOOP_BACK_AND_FORTH, 495, 505}, {B_MEDIA_LOOP_BACKWARD, 495, 505},
                 {B_MEDIA_LOOP_FORWARD, 245, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + ": " + std::to_string(c.start) + "-" + std::to_string(c.end));
        OpenClip clip(path, 0, kLongWidth, 48);
        ASSERT_EQ(clip.negotiated, B_OK);
        BMediaTrack* track = clip.track;
        ASSERT_EQ(track->SetLoop(c.start, c.end, c.mode), B_OK);
        std::vector<int64> reads;
        for (int pass = 0; pass < 3; pass++) {
            if (c.mode != B_MEDIA_LOOP_BACKWARD) {
                // Here the frames at the turns are read once: 495 up to 504, 503 down to 495, then
                // on from 496.
                for (int64 f = pass > 0 && c.mode == B_MEDIA_LOOP_BACK_AND_FORTH ? c.start + 1 : c.start;
                     f < c.end; f++)
                    reads.push_back(f);
            }
            if (c.mode != B_MEDIA_LOOP_FORWARD) {
                for (int64 f = c.mode == B_MEDIA_LOOP_BACK_AND_FORTH ? c.end - 2 : c.end - 1; f >= c.start; f--)
                    reads.push_back(f);
            }
        }
        // Back and forth, the first pass is one read longer than the others, so this cut is close
        // but not exact. For 495 to 505 the first pass has 19 of 55 reads, and 55 / 3 gives 18.
        size_t firstPass = reads.size() / 3;
        std::vector<uint8_t> buffer(kLongWidth * 4 * 48);
        int64 decodedBefore = 0;
        int64 worst = 0;
        for (size_t i = 0; i < reads.size(); i++) {
            int64 frame = reads[i];
            // Ready means that the decoder ahead is done or has no room left, and that the parked
            // one has reached its target, where there is one. Without this wait the decodes
            // charged to a read would depend on thread timing.
            WaitUntil(track, [](const kit_private::FrameStoreStats& s) {
                return (!s.decodingAhead || s.aheadWaitsForRoom) &&
                       (s.parkTarget < 0 || s.parkedFrame == s.parkTarget);
            });
            // Decodes up to here belong to the first pass and are taken off the average.
            if (i == firstPass)
                decodedBefore = kit_private::MediaTrackAccess::Stats(track).decodedFrames;
            kit_private::FrameStoreStats before = kit_private::MediaTrackAccess::Stats(track);
            if (track->CurrentFrame() != frame) {
                int64 at = frame;
                ASSERT_EQ(track->SeekToFrame(&at, B_MEDIA_SEEK_CLOSEST_BACKWARD), B_OK);
            }
            int64 count;
            ASSERT_EQ(track->ReadFrames(buffer.data(), &count, nullptr), B_OK) << "frame " << frame;
            ASSERT_EQ(clipmaker::ReadFrameNumber(buffer.data(), kLongWidth, 48, kLongWidth * 4), frame);
            kit_private::FrameStoreStats after = kit_private::MediaTrackAccess::Stats(track);
            if (i >= firstPass)
                worst = std::max(worst, after.readDecodedFrames - before.readDecodedFrames);
        }
        kit_private::FrameStoreStats stats = kit_private::MediaTrackAccess::Stats(track);
        EXPECT_LE(worst, 1);
        // For 495 to 505 back and forth, 55 - 18 = 37 reads may cost 40 decodes at most. This
        // counts the decodes of the whole store, while worst counts those made by a single read.
        EXPECT_LE((double)(stats.decodedFrames - decodedBefore) / (reads.size() - firstPass), 1.1);
    }
    clipmaker::RemoveTree(directory);
}

// A budget smaller than one group keeps only the frames nearest the read
// position; backward reads stay exact and memory stays within the budget.
TEST(MediaTrackBudgetTest, GroupLargerThanTheBudget)
{
    clipmaker::ClipSpec spec{"longgroup", "mp4",
                             {"-c:v", "libx264", "-preset", "veryfast", "-g", "90", "-bf", "2", "-pix_fmt", "yuv420p"},
                             kWidth, kHeight, 90};
    const Clip* clip = ClipStore::Get()->For(spec);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->oracle.size(), 90u);
    // The budget is set just for the opening and unset before an ASSERT can leave the test, so
    // later tests do not inherit it. The track must keep to its 1 MB afterwards, as the peak is
    // compared with that.
    setenv("TC_MEDIA_CACHE_MB", "1", 1);
    OpenClip open(clip->path, 0);
    unsetenv("TC_MEDIA_CACHE_MB");
    ASSERT_EQ(open.negotiated, B_OK);
    std::vector<uint8_t> buffer((size_t)kWidth * 4 * kHeight);
    // With a single group of 90, a frame that was dropped has to be decoded again from frame 0.
    // The test checks that the pictures are exact, not how many decodes they cost.
    for (int64 target = 89; target >= 0; target--) {
        int64 frame = target;
        ASSERT_EQ(open.track->SeekToFrame(&frame, B_MEDIA_SEEK_CLOSEST_BACKWARD), B_OK);
        int64 count;
        ASSERT_EQ(open.track->ReadFrames(buffer.data(), &count, nullptr), B_OK) << "frame " << target;
        ASSERT_TRUE(SameFrame(buffer, kWidth * 4, clip->oracle[target], target));
    }
    kit_private::FrameStoreStats stats = kit_private::MediaTrackAccess::Stats(open.track);
    EXPECT_LE(stats.peakCachedBytes, 1 << 20);
    // Makes sure the group really did not fit; otherwise the test would say nothing about dropping
    // frames.
    EXPECT_LT(stats.capacityBytes, 90 * stats.frameBytes);
}

// Flash files make their stream only as it is read and mark no key frames:
// the whole clip is one group, played both ways from its start.
TEST(MediaTrackContainerTest, FlashFilesPlayBothWays)
{
    const Clip* clip =
        ClipStore::Get()->For({"flv1_swf", "swf", {"-c:v", "flv1", "-q:v", "2", "-g", "12"}});
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ((int)clip->oracle.size(), kFrames);
    OpenClip open(clip->path, 0);
    ASSERT_EQ(open.negotiated, B_OK);
    ASSERT_EQ(open.track->CountFrames(), kFrames);
    std::vector<uint8_t> buffer((size_t)kWidth * 4 * kHeight);
    std::vector<int64> order;
    for (int64 f = 0; f < kFrames; f++)
        order.push_back(f);
    for (int64 f = kFrames - 1; f >= 0; f--)
        order.push_back(f);
    for (int64 target : order) {
        int64 frame = target;
        ASSERT_EQ(open.track->SeekToFrame(&frame, B_MEDIA_SEEK_CLOSEST_BACKWARD), B_OK);
        int64 count;
        ASSERT_EQ(open.track->ReadFrames(buffer.data(), &count, nullptr), B_OK)
            << "frame " << target;
        ASSERT_TRUE(SameFrame(buffer, kWidth * 4, clip->oracle[target], target));
    }
}

TEST(MediaTrackFormatTest, NegotiationRefusesWhatItCannotDeliver)
{
    const Clip* clip = ClipStore::Get()->For(kCodecs[0]);
    ASSERT_NE(clip, nullptr);
    entry_ref ref = RefFor(clip->path);
    BMediaFile file(&ref);
    ASSERT_EQ(file.InitCheck(), B_OK);
    BMediaTrack* track = file.TrackAt(0);
    ASSERT_NE(track, nullptr);

    // bytesPerRowBack is the row length the track answers with. A refusal also rewrites the format
    // to what the track can deliver, so a caller can ask again with it.
    struct Case {
        const char* what;
        color_space space;
        uint32 width, height, bytesPerRow;
        status_t status;
        uint32 bytesPerRowBack;
    } cases[] = {
        {"wildcard", B_NO_COLOR_SPACE, 0, 0, 0, B_OK, kWidth * 4},
        {"exact", B_RGB32, kWidth, kHeight, kWidth * 4, B_OK, kWidth * 4},
        {"padded rows", B_RGB32, kWidth, kHeight, kWidth * 4 + 64, B_OK, kWidth * 4 + 64},
        {"other colour space", B_RGB16, kWidth, kHeight, 0, B_MEDIA_BAD_FORMAT, kWidth * 4},
        {"other size", B_RGB32, kWidth * 2, kHeight, 0, B_MEDIA_BAD_FORMAT, kWidth * 4},
        {"rows too short", B_RGB32, kWidth, kHeight, kWidth * 4 - 4, B_BAD_VALUE, kWidth * 4},
    };
    // All cases ask the same track in turn. The refusals after the padded rows therefore also show
    // that the 704 bytes agreed there do not carry over: they answer 640.
    for (const Case& c : cases) {
        media_format format;
        std::memset(&format, 0, sizeof(format));
        format.u.raw_video.display = {c.space, c.width, c.height, c.bytesPerRow, 0, 0, 0};
        EXPECT_EQ(track->DecodedFormat(&format), c.status) << c.what;
        EXPECT_EQ(format.type, B_MEDIA_RAW_VIDEO) << c.what;
        EXPECT_EQ(format.u.raw_video.display.format, B_RGB32) << c.what;
        EXPECT_EQ(format.u.raw_video.display.line_width, (uint32)kWidth) << c.what;
        EXPECT_EQ(format.u.raw_video.display.bytes_per_row, c.bytesPerRowBack) << c.what;
    }
    EXPECT_EQ(track->DecodedFormat(nullptr), B_BAD_VALUE);
    EXPECT_EQ(file.TrackAt(1), nullptr);
    EXPECT_EQ(file.TrackAt(-1), nullptr);
    EXPECT_EQ(file.ReleaseTrack(track), B_OK);
    // The first release took the track off the file, so the same pointer is refused the second
    // time.
    EXPECT_EQ(file.ReleaseTrack(track), B_BAD_VALUE);
}

} // namespace
