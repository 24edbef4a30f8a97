// Files that are no movies, or broken ones, give errors and never crash.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "ClipMaker.h"
#include "MediaFile.h"

namespace {

// The clips are made without a size in their spec, so these must agree with the size ClipSpec
// falls back on. The read buffers are sized from them: 160 * 4 * 120 = 76800 bytes a frame.
constexpr int kWidth = 160;
constexpr int kHeight = 120;

class MediaInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fDirectory = clipmaker::MakeTempDir("tc-media-input-");
        ASSERT_FALSE(fDirectory.empty());
    }
    void TearDown() override { clipmaker::RemoveTree(fDirectory); }

    // Makes an H.264 clip with key frames at most 12 frames apart. A failure is recorded with
    // EXPECT, because ASSERT needs a function returning void; the path comes back either way.
    std::string MakeClip(const char* name, const char* extension)
    {
        clipmaker::ClipSpec spec{name, extension,
                                 {"-c:v", "libx264", "-preset", "veryfast", "-g", "12", "-pix_fmt", "yuv420p"}};
        std::string path, error;
        EXPECT_TRUE(clipmaker::MakeClip(fDirectory, spec, &path, &error)) << error;
        return path;
    }

    std::string Write(const char* name, const std::string& bytes)
    {
        std::string path = fDirectory + "/" + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Reads every frame forwards, then backwards; every result must be a
    // frame or an error code.
    static void ReadEverything(BMediaTrack* track)
    {
        // No format is negotiated here, so this counts on the track's default rows of kWidth * 4
        // bytes.
        std::vector<uint8_t> buffer((size_t)kWidth * 4 * kHeight);
        int64 count = track->CountFrames();
        // Runs one read past the counted frames, so the end of the track is reached as well.
        for (int64 i = 0; i <= count; i++) {
            int64 n;
            status_t status = track->ReadFrames(buffer.data(), &n, nullptr);
            EXPECT_TRUE(status == B_OK || status == B_BAD_DATA || status == B_LAST_BUFFER_ERROR) << status;
        }
        // Seeks must succeed even where the data is broken; the read is what may report it. Each
        // frame lies within the count, so the end of the track is no longer an accepted answer.
        for (int64 i = count - 1; i >= 0; i--) {
            int64 frame = i;
            ASSERT_EQ(track->SeekToFrame(&frame, B_MEDIA_SEEK_CLOSEST_BACKWARD), B_OK);
            int64 n;
            status_t status = track->ReadFrames(buffer.data(), &n, nullptr);
            EXPECT_TRUE(status == B_OK || status == B_BAD_DATA) << status;
        }
    }

    // Splits at the last slash: /tmp/x/a.mkv becomes the folder /tmp/x and the name a.mkv. The
    // path needs a slash. A folder works too, as a name within its parent.
    static entry_ref RefFor(const std::string& path)
    {
        size_t slash = path.rfind('/');
        return entry_ref(path.substr(0, slash).c_str(), path.substr(slash + 1).c_str());
    }

    std::string fDirectory;
};

TEST_F(MediaInputTest, NonMoviesAreRefusedByTheFile)
{
    // The files are written while the table is built, so they exist before the loop opens them. A
    // refused file must also count no tracks and hand out a null one.
    struct Case {
        const char* what;
        std::string path;
        status_t status;
    } cases[] = {
        {"folder", fDirectory, B_IS_A_DIRECTORY},
        {"missing file", fDirectory + "/nothing.mp4", B_ENTRY_NOT_FOUND},
        {"text file", Write("notes.txt", "Tapioca pearls need thirty minutes.\nThen rinse.\n"), B_MEDIA_NO_HANDLER},
        {"empty file", Write("empty.mp4", ""), B_MEDIA_NO_HANDLER},
        {"random bytes", Write("noise.avi", std::string(4096, '\x5a')), B_MEDIA_NO_HANDLER},
    };
    for (const Case& c : cases) {
        entry_ref ref = RefFor(c.path);
        BMediaFile file(&ref);
        EXPECT_EQ(file.InitCheck(), c.status) << c.what;
        EXPECT_EQ(file.CountTracks(), 0) << c.what;
        EXPECT_EQ(file.TrackAt(0), nullptr) << c.what;
    }
    BMediaFile none(nullptr);
    EXPECT_EQ(none.InitCheck(), B_BAD_VALUE);
}

TEST_F(MediaInputTest, AudioOnlyFileHasNoVideoToDecode)
{
    std::string path = fDirectory + "/tone.wav";
    std::string error;
    ASSERT_EQ(clipmaker::RunTool({"-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", path}, {}, nullptr,
                                 &error),
              0)
        << error;
    entry_ref ref = RefFor(path);
    BMediaFile file(&ref);
    ASSERT_EQ(file.InitCheck(), B_OK);
    ASSERT_EQ(file.CountTracks(), 1);
    BMediaTrack* track = file.TrackAt(0);
    ASSERT_NE(track, nullptr);
    media_format format;
    EXPECT_EQ(track->EncodedFormat(&format), B_OK);
    EXPECT_EQ(format.type, B_MEDIA_ENCODED_AUDIO);
    // Asking for pictures, reading and seeking must all answer with the same code, although the
    // track opened and described its encoding.
    EXPECT_EQ(track->DecodedFormat(&format), B_MEDIA_BAD_FORMAT);
    EXPECT_EQ(track->CountFrames(), 0);
    std::vector<uint8_t> buffer(4096);
    int64 count;
    EXPECT_EQ(track->ReadFrames(buffer.data(), &count, nullptr), B_MEDIA_BAD_FORMAT);
    int64 frame = 0;
    EXPECT_EQ(track->SeekToFrame(&frame, 0), B_MEDIA_BAD_FORMAT);
}

TEST_F(MediaInputTest, AbsurdPictureSizeIsRefused)
{
    // A YUV4MPEG header claiming a picture of 20000 × 20000, followed by one short frame.
    std::string path = Write("huge.y4m", "YUV4MPEG2 W20000 H20000 F25:1 Ip A1:1 C420jpeg\nFRAME\n" +
                                             std::string(1000, '\x10'));
    entry_ref ref = RefFor(path);
    BMediaFile file(&ref);
    // Refusing the whole file is as good as refusing the track. At four bytes a pixel a picture
    // takes 20000 * 20000 * 4 = 1600000000 bytes, so a read that went through would run far beyond
    // the 4096 bytes below.
    if (file.InitCheck() != B_OK)
        return;
    BMediaTrack* track = file.TrackAt(0);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->InitCheck(), B_MEDIA_BAD_FORMAT);
    std::vector<uint8_t> buffer(4096);
    int64 count;
    EXPECT_NE(track->ReadFrames(buffer.data(), &count, nullptr), B_OK);
}

TEST_F(MediaInputTest, DamagedMoviesGiveErrorsNotCrashes)
{
    std::string whole = ReadAll(MakeClip("intact", "mkv"));
    // Keeps the cuts below apart: half the clip is then at least 1000 bytes, well above the 300 of
    // the header case.
    ASSERT_GT(whole.size(), 2000u);
    std::string corrupted = whole;
    // The first quarter stays whole, which gives the file a chance to open. After it one byte in
    // 97 is changed; XOR with a nonzero value changes each byte it touches.
    for (size_t i = whole.size() / 4; i < whole.size(); i += 97)
        corrupted[i] ^= 0x55;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated.mkv", whole.substr(0, whole.size() / 2)},
        {"corrupted.mkv", corrupted},
        {"header_only.mkv", whole.substr(0, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        entry_ref ref = RefFor(Write(c.what, c.bytes));
        BMediaFile file(&ref);
        if (file.InitCheck() != B_OK)
            continue;
        for (int32 i = 0; i < file.CountTracks(); i++) {
            BMediaTrack* track = file.TrackAt(i);
            if (track && track->InitCheck() == B_OK)
                ReadEverything(track);
        }
    }
}

TEST_F(MediaInputTest, FileRemovedAfterOpeningStillPlays)
{
    std::string path = MakeClip("vanishing", "mp4");
    entry_ref ref = RefFor(path);
    BMediaFile file(&ref);
    ASSERT_EQ(file.InitCheck(), B_OK);
    BMediaTrack* track = file.TrackAt(0);
    ASSERT_NE(track, nullptr);
    // An unlinked file stays readable through descriptors already open. A file that keeps its own
    // open plays on, while one that went back to the path would fail in the reads below.
    ASSERT_EQ(unlink(path.c_str()), 0);
    std::vector<uint8_t> buffer((size_t)kWidth * 4 * kHeight);
    for (int64 i = track->CountFrames() - 1; i >= 0; i--) {
        int64 frame = i;
        ASSERT_EQ(track->SeekToFrame(&frame, B_MEDIA_SEEK_CLOSEST_BACKWARD), B_OK);
        int64 count;
        ASSERT_EQ(track->ReadFrames(buffer.data(), &count, nullptr), B_OK) << "frame " << i;
        EXPECT_EQ(clipmaker::ReadFrameNumber(buffer.data(), kWidth, kHeight, kWidth * 4), i);
    }
}

TEST_F(MediaInputTest, FileCutShortAfterOpeningGivesErrors)
{
    std::string path = MakeClip("shrinking", "mkv");
    entry_ref ref = RefFor(path);
    BMediaFile file(&ref);
    ASSERT_EQ(file.InitCheck(), B_OK);
    BMediaTrack* track = file.TrackAt(0);
    ASSERT_NE(track, nullptr);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // This shortens the very file that is open, so the frame count learnt at opening may promise
    // more than the data now holds. Reads may fail, but ReadEverything still demands that the
    // seeks succeed.
    ASSERT_EQ(truncate(path.c_str(), info.st_size / 3), 0);
    ReadEverything(track);
}

} // namespace
