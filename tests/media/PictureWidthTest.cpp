// Every picture width from 1 to 64, and a few large odd ones, decoded into
// buffers of exactly the picture's size that end at an inaccessible page:
// a converter writing past the caller's rows faults here, even where no
// sanitizer sees it. The frames must also match the ffmpeg tool's.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ClipMaker.h"
#include "GuardedBuffer.h"
#include "MediaFile.h"

namespace
{

constexpr int kNarrowest = 1;
constexpr int kWidest = 64;
constexpr int kFrames = 2;

// One file per pixel format, holding one stream per width.
struct Sweep {
    const char* name;
    const char* pixelFormat;
    std::vector<std::string> encoder;
    int height;
    std::vector<int> widths;
};

std::vector<int> Narrow()
{
    std::vector<int> widths;
    for (int w = kNarrowest; w <= kWidest; w++)
        widths.push_back(w);
    return widths;
}

const std::vector<std::string> kFfv1 = {"-c:v", "ffv1"};
const std::vector<std::string> kRaw = {"-c:v", "rawvideo"};
const std::vector<std::string> kX264 = {"-c:v", "libx264", "-preset", "ultrafast", "-g", "2"};

const Sweep kSweeps[] = {
    // Even heights take libswscale's unscaled path for 4:2:0, odd ones its general one.
    {"yuv420p_even", "yuv420p", kFfv1, 6, Narrow()},
    {"yuv420p_odd", "yuv420p", kFfv1, 7, Narrow()},
    {"yuv422p", "yuv422p", kFfv1, 4, Narrow()},
    {"nv12", "nv12", kRaw, 4, Narrow()},
    {"rgb24", "rgb24", kRaw, 3, Narrow()},
    // A web video's width and 1918; pictures taller than the converter's
    // strips of rows, in its unscaled and its general path; a portrait phone
    // video; and a palette, whose second plane is no rows.
    {"h264_wide", "yuv420p", kX264, 16, {426, 1918}},
    {"tall_even", "yuv420p", kFfv1, 272, {1918}},
    {"tall_odd", "yuv420p", kFfv1, 331, {1917}},
    {"tall_10bit", "yuv422p10le", kFfv1, 97, {1917}},
    {"portrait", "yuv420p", kX264, 1920, {1080}},
    {"palette", "pal8", kRaw, 301, {301}},
};

void PrintTo(const Sweep& sweep, std::ostream* os)
{
    *os << sweep.name;
}

std::string PrintName(const ::testing::TestParamInfo<Sweep>& info)
{
    return info.param.name;
}

class PictureWidthTest : public ::testing::TestWithParam<Sweep>
{
protected:
    void SetUp() override
    {
        fDirectory = clipmaker::MakeTempDir("tc-widths-");
        ASSERT_FALSE(fDirectory.empty());
        ASSERT_TRUE(MakeSweep()) << fError;
        ASSERT_TRUE(DecodeWithTool()) << fError;
    }
    void TearDown() override { clipmaker::RemoveTree(fDirectory); }

    // One ffmpeg run makes every width from the same picture, cut to width.
    bool MakeSweep()
    {
        const Sweep& sweep = GetParam();
        int widest = sweep.widths.back();
        std::string graph = "testsrc2=s=" + std::to_string(widest) + "x" +
                            std::to_string(sweep.height) +
                            ":r=25,format=rgb24,split=" + std::to_string(sweep.widths.size());
        for (size_t i = 0; i < sweep.widths.size(); i++)
            graph += "[s" + std::to_string(i) + "]";
        std::vector<std::string> arguments = {"-y"};
        for (size_t i = 0; i < sweep.widths.size(); i++) {
            graph += ";[s" + std::to_string(i) + "]crop=" + std::to_string(sweep.widths[i]) + ":" +
                     std::to_string(sweep.height) + ":0:0[o" + std::to_string(i) + "]";
        }
        arguments.insert(arguments.end(), {"-filter_complex", graph});
        for (size_t i = 0; i < sweep.widths.size(); i++)
            arguments.insert(arguments.end(), {"-map", "[o" + std::to_string(i) + "]"});
        arguments.insert(arguments.end(), {"-frames:v", std::to_string(kFrames)});
        arguments.insert(arguments.end(), sweep.encoder.begin(), sweep.encoder.end());
        fPath = fDirectory + "/" + sweep.name + (sweep.encoder == kRaw ? ".nut" : ".mkv");
        arguments.insert(arguments.end(), {"-pix_fmt", sweep.pixelFormat, fPath});
        return clipmaker::RunTool(arguments, {}, nullptr, &fError) == 0;
    }

    // The tool's frames of every stream, in one run.
    bool DecodeWithTool()
    {
        const Sweep& sweep = GetParam();
        std::vector<std::string> arguments = {"-y", "-i", fPath};
        for (size_t i = 0; i < sweep.widths.size(); i++) {
            arguments.insert(arguments.end(), {"-map", "0:" + std::to_string(i), "-pix_fmt", "bgr0",
                                               "-f", "rawvideo", OraclePath(i)});
        }
        return clipmaker::RunTool(arguments, {}, nullptr, &fError) == 0;
    }

    std::string OraclePath(size_t stream) const
    {
        return fDirectory + "/oracle" + std::to_string(stream) + ".raw";
    }

    std::vector<uint8_t> Oracle(size_t stream) const
    {
        std::ifstream in(OraclePath(stream), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    std::string fDirectory;
    std::string fPath;
    std::string fError;
};

// Reads the next frame into a buffer of exactly rows × bytesPerRow bytes,
// then checks what lies outside each row's picture was left alone.
::testing::AssertionResult ReadInto(BMediaTrack* track, const clipmaker::GuardedBuffer& buffer,
                                    int width, int height, uint32 bytesPerRow)
{
    buffer.Reset();
    int64 count = 0;
    status_t status = track->ReadFrames(buffer.Data(), &count, nullptr);
    if (status != B_OK)
        return ::testing::AssertionFailure() << "read failed: " << status;
    if (!buffer.SlackIntact())
        return ::testing::AssertionFailure() << "written before the buffer";
    for (int y = 0; y < height; y++) {
        const uint8_t* pad = buffer.Data() + (size_t)y * bytesPerRow + (size_t)width * 4;
        for (uint32 x = width * 4; x < bytesPerRow; x++, pad++) {
            if (*pad != clipmaker::GuardedBuffer::kPattern)
                return ::testing::AssertionFailure() << "row " << y << " written past its picture";
        }
    }
    return ::testing::AssertionSuccess();
}

bool SameRows(const clipmaker::GuardedBuffer& buffer, uint32 bytesPerRow,
              const std::vector<uint8_t>& oracle, size_t frame, int width, int height)
{
    size_t frameBytes = (size_t)width * 4 * height;
    if (oracle.size() < (frame + 1) * frameBytes)
        return false;
    for (int y = 0; y < height; y++) {
        const uint8_t* expected = oracle.data() + frame * frameBytes + (size_t)y * width * 4;
        if (std::memcmp(buffer.Data() + (size_t)y * bytesPerRow, expected, (size_t)width * 4) != 0)
            return false;
    }
    return true;
}

TEST_P(PictureWidthTest, ExactBuffersHoldTheWholePictureAndNothingMore)
{
    const Sweep& sweep = GetParam();
    entry_ref ref;
    ASSERT_EQ(get_ref_for_path(fPath.c_str(), &ref), B_OK);
    BMediaFile file(&ref);
    ASSERT_EQ(file.InitCheck(), B_OK);
    ASSERT_EQ(file.CountTracks(), (int32)sweep.widths.size());
    for (size_t i = 0; i < sweep.widths.size(); i++) {
        const int width = sweep.widths[i];
        const int height = sweep.height;
        SCOPED_TRACE("width " + std::to_string(width));
        BMediaTrack* track = file.TrackAt((int32)i);
        ASSERT_NE(track, nullptr);
        std::vector<uint8_t> oracle = Oracle(i);
        // First an exact stride, then rows with a few bytes to spare, which
        // must stay as they were.
        const uint32 strides[kFrames] = {(uint32)width * 4, (uint32)width * 4 + 4};
        for (int frame = 0; frame < kFrames; frame++) {
            media_format format;
            std::memset(&format, 0, sizeof(format));
            format.u.raw_video.display.format = B_RGB32;
            format.u.raw_video.display.bytes_per_row = strides[frame];
            ASSERT_EQ(track->DecodedFormat(&format), B_OK);
            clipmaker::GuardedBuffer buffer((size_t)strides[frame] * height);
            ASSERT_TRUE(buffer.Valid());
            ASSERT_TRUE(ReadInto(track, buffer, width, height, strides[frame]))
                << "frame " << frame;
            EXPECT_TRUE(SameRows(buffer, strides[frame], oracle, frame, width, height))
                << "frame " << frame << " differs from the tool's";
        }
        file.ReleaseTrack(track);
    }
}

INSTANTIATE_TEST_SUITE_P(PixelFormats, PictureWidthTest, ::testing::ValuesIn(kSweeps), PrintName);

} // namespace
