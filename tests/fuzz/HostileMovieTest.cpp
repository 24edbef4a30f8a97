// Hostile movie files through the movie fuzz target's own code path: every
// call must return with a status the headers allow, frame reads must stay in
// their buffer, and nothing may hang. Errors are fine.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <random>
#include <thread>

#include "ClipMaker.h"
#include "Errors.h"
#include "MovieProbe.h"

namespace
{

constexpr auto kProbeDeadline = std::chrono::seconds(120);

class HostileMovieTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fDirectory = clipmaker::MakeTempDir("tc-fuzz-replay-");
        ASSERT_FALSE(fDirectory.empty());
    }
    void TearDown() override { clipmaker::RemoveTree(fDirectory); }

    std::string MakeClip(const char* name, const char* extension, std::vector<std::string> encoder,
                         int width, int height)
    {
        clipmaker::ClipSpec spec{name, extension, std::move(encoder), width, height, 8};
        std::string path, error;
        EXPECT_TRUE(clipmaker::MakeClip(fDirectory, spec, &path, &error)) << error;
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A probe that does not come back is a hang: the test cannot go on.
    fuzz::ProbeResult Probe(const std::string& bytes)
    {
        auto done = std::make_shared<std::promise<fuzz::ProbeResult>>();
        std::future<fuzz::ProbeResult> result = done->get_future();
        std::thread([done, bytes, directory = fDirectory] {
            done->set_value(fuzz::ProbeMovieBytes(
                directory, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        }).detach();
        if (result.wait_for(kProbeDeadline) != std::future_status::ready) {
            std::fprintf(stderr, "%s: the media kit did not return within the deadline\n",
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::abort();
        }
        return result.get();
    }

    void ExpectPromisesKept(const fuzz::ProbeResult& result, const char* what)
    {
        for (const std::string& broken : result.broken)
            ADD_FAILURE() << what << ": " << broken;
    }

    std::string fDirectory;
};

std::string Replace(std::string bytes, const std::string& from, const std::string& to)
{
    size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << "pattern not found";
    if (at != std::string::npos)
        bytes.replace(at, from.size(), to);
    return bytes;
}

TEST_F(HostileMovieTest, IntactClipsAreReadThroughTheProbe)
{
    struct Case {
        const char* name;
        const char* extension;
        std::vector<std::string> encoder;
    } cases[] = {
        {"h264",
         "mp4",
         {"-c:v", "libx264", "-preset", "veryfast", "-g", "4", "-pix_fmt", "yuv420p"}},
        {"mjpeg", "avi", {"-c:v", "mjpeg", "-q:v", "5"}},
        {"vp9", "webm", {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-g", "4"}},
        {"ffv1", "mkv", {"-c:v", "ffv1"}},
    };
    // Widths of no multiple of 16, whose rows the converter wrote past.
    const int sizes[][2] = {{64, 48}, {30, 18}, {50, 34}};
    for (const Case& c : cases) {
        for (const auto& size : sizes) {
            std::string what = std::string(c.name) + " " + std::to_string(size[0]);
            fuzz::ProbeResult result =
                Probe(MakeClip(c.name, c.extension, c.encoder, size[0], size[1]));
            EXPECT_EQ(result.openStatus, B_OK) << what;
            EXPECT_GT(result.framesRead, 5) << what;
            ExpectPromisesKept(result, what.c_str());
        }
    }
}

TEST_F(HostileMovieTest, ZeroSizeFile)
{
    fuzz::ProbeResult result = Probe("");
    EXPECT_EQ(result.openStatus, B_MEDIA_NO_HANDLER);
    ExpectPromisesKept(result, "empty");
}

TEST_F(HostileMovieTest, TruncatedMp4Headers)
{
    std::vector<std::string> encoder = {"-c:v", "libx264", "-preset",  "veryfast",
                                        "-g",   "4",       "-pix_fmt", "yuv420p"};
    encoder.insert(encoder.end(), {"-movflags", "+faststart"});
    std::string whole = MakeClip("faststart", "mp4", encoder, 64, 48);
    ASSERT_GT(whole.size(), 1000u);
    // Inside the file type box, inside the movie box, and one byte short of the end.
    for (size_t length :
         {size_t(12), size_t(40), size_t(200), size_t(600), whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(length);
        ExpectPromisesKept(Probe(whole.substr(0, length)), "truncated mp4");
    }
}

TEST_F(HostileMovieTest, RandomBytesBehindAnMp4Signature)
{
    const std::string signature("\0\0\0\x20"
                                "ftypisom\0\0\x02\0isomiso2avc1mp41",
                                32);
    for (unsigned seed = 1; seed <= 16; seed++) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::string bytes = signature + std::string("\0\0\x10\x08moov", 8);
        for (int i = 0; i < 4096; i++)
            bytes.push_back((char)(random() & 0xff));
        ExpectPromisesKept(Probe(bytes), "mp4 signature");
    }
}

TEST_F(HostileMovieTest, WebmDeclaringAHugePicture)
{
    // 320 and 256 each take two bytes in the track's PixelWidth (B0) and
    // PixelHeight (BA) elements, so other sizes can be written in place.
    std::string clip = MakeClip(
        "vp9", "webm", {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-g", "4"}, 320, 256);
    const std::string width("\xb0\x82\x01\x40", 4);
    const std::string height("\xba\x82\x01\x00", 4);
    struct Case {
        const char* what;
        std::string width;
        std::string height;
    } cases[] = {
        {"65535 x 65535", std::string("\xb0\x82\xff\xff", 4), std::string("\xba\x82\xff\xff", 4)},
        {"4095 x 4095, read", std::string("\xb0\x82\x0f\xff", 4),
         std::string("\xba\x82\x0f\xff", 4)},
        {"16000 x 1", std::string("\xb0\x82\x3e\x80", 4), std::string("\xba\x82\x00\x01", 4)},
        {"0 x 0", std::string("\xb0\x82\x00\x00", 4), std::string("\xba\x82\x00\x00", 4)},
    };
    for (const Case& c : cases) {
        std::string bytes = Replace(Replace(clip, width, c.width), height, c.height);
        fuzz::ProbeResult result = Probe(bytes);
        EXPECT_EQ(result.openStatus, B_OK) << c.what;
        ExpectPromisesKept(result, c.what);
    }
}

// A Matroska MatrixCoefficients (55 B1) of 185 reaches AVFrame::colorspace,
// a value AVColorSpace does not have: the sanitizer build catches any load of
// it as the enum.
TEST_F(HostileMovieTest, MatroskaColourMatrixOutOfRange)
{
    std::string clip = MakeClip("ffv1", "mkv", {"-c:v", "ffv1", "-colorspace", "bt709"}, 64, 48);
    std::string bytes =
        Replace(clip, std::string("\x55\xb1\x81\x01", 4), std::string("\x55\xb1\x81\xb9", 4));
    fuzz::ProbeResult result = Probe(bytes);
    EXPECT_EQ(result.openStatus, B_OK);
    ExpectPromisesKept(result, "matrix 185");
}

// Cluster timestamps 2^55 ms apart: the duration of such a file overflowed
// 64 bits (the sanitizer build stopped there) and came out as garbage.
TEST_F(HostileMovieTest, MatroskaTimestampsFarApart)
{
    // A cluster per frame, each with a seven-byte timestamp that can be
    // rewritten in place.
    std::string clip = MakeClip(
        "far", "mkv",
        {"-c:v", "ffv1", "-cluster_size_limit", "1", "-output_ts_offset", "1000000000000"}, 64, 48);
    std::string third("\xe7\x87\x03\x8d\x7e\xa4\xc6\x80\x78", 9);
    std::string far("\xe7\x87\x7f\xff\xff\xff\xff\xff\xff", 9);
    std::string bytes = Replace(clip, third, far);
    fuzz::ProbeResult result = Probe(bytes);
    EXPECT_EQ(result.openStatus, B_OK);
    EXPECT_GT(result.framesRead, 0);
    ExpectPromisesKept(result, "far apart");
    EXPECT_GE(result.durationUs, 0);
}

} // namespace
