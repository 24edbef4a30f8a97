// What the video reader adds to its clip list, and what the performer is told:
// damaged movies and movies too large for the media memory are refused with
// why, absurd frame rates are brought within a movie's, stills are stills.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "ClipMaker.h"
#include "MovieFileCheck.h"
#include "VideoReader.h"
#include "private/TrackStats.h"

namespace
{

// Drives a VideoReader with small files that the ffmpeg tool writes into a fresh temporary
// directory, and checks which files join the clip list and what note comes back. A test makes or
// writes a file, turns its path into an entry_ref and passes that to AddFile or LoadFile, then
// reads the status, the note and the clip_info held in fClips. The media memory limit travels
// through an environment variable, which belongs to the whole process, so a test that sets it
// affects later readers until it is unset.
class MovieFileCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fDirectory = clipmaker::MakeTempDir("tc-check-");
        ASSERT_FALSE(fDirectory.empty());
    }
    void TearDown() override
    {
        // A test that stops at a failed assertion never reaches its own unsetenv. Without this
        // line its 8 MB limit would carry over to the tests that follow in the same process.
        unsetenv("TC_MEDIA_CACHE_MB");
        clipmaker::RemoveTree(fDirectory);
    }

    // A file made by the ffmpeg tool from its own test pictures.
    std::string Make(const std::string& name, std::vector<std::string> arguments)
    {
        std::string path = fDirectory + "/" + name;
        // The tool takes its options before the output, so -y goes to the front and the path to
        // the end. With -y it overwrites an existing file instead of asking.
        arguments.insert(arguments.begin(), "-y");
        arguments.push_back(path);
        std::string error;
        // gtest's ASSERT macros need a function returning void, so this one uses EXPECT. After a
        // failed run the path is still returned and the test goes on with it.
        EXPECT_EQ(clipmaker::RunTool(arguments, {}, nullptr, &error), 0) << name << ": " << error;
        return path;
    }

    std::string MakeDamaged()
    {
        std::string path, error;
        EXPECT_TRUE(clipmaker::MakeUndecodableClip(fDirectory, "damaged.mp4", &path, &error))
            << error;
        return path;
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        std::string path = fDirectory + "/" + name;
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before a reader opens it.
        std::ofstream(path) << text;
        return path;
    }

    static entry_ref Ref(const std::string& path)
    {
        entry_ref ref;
        get_ref_for_path(path.c_str(), &ref);
        return ref;
    }

    std::string fDirectory;
};

TEST_F(MovieFileCheckTest, WhatIsAddedAndWhatTheCallerIsTold)
{
    const std::vector<std::string> x264 = {"-c:v", "libx264", "-preset", "ultrafast"};
    // The r= part of the source sets the spacing of the frames. The generated source has no end of
    // its own, so -frames:v is what ends the file.
    auto clip = [&](const std::string& name, const std::string& source, int frames) {
        std::vector<std::string> arguments = {"-f",   "lavfi",     "-i",
                                              source, "-frames:v", std::to_string(frames)};
        arguments.insert(arguments.end(), x264.begin(), x264.end());
        return Make(name, arguments);
    };
    // The picture and the sound come before the table because the cover art case takes both as
    // inputs.
    std::string picture =
        Make("picture.png", {"-f", "lavfi", "-i", "testsrc=s=320x240", "-frames:v", "1"});
    std::string sound = Make("sound.wav", {"-f", "lavfi", "-i", "sine=duration=0.5"});
    struct Case {
        const char* what;
        std::string path;
        status_t status;
        const char* told; // a part of the note, or "" for none
        // In microseconds: 25 frames a second give 1000000 / 25 = 40000, and the ceiling of 240
        // gives 1000000 / 240 = 4166 with the fraction dropped. Stills are expected at 40000 too,
        // whatever rate the file declares.
        int64 frameDuration;
        int64 frameCount;
    } cases[] = {
        {"a movie", clip("movie.mp4", "testsrc=s=160x120:r=25", 10), B_OK, "", 40000, 10},
        {"a damaged movie", MakeDamaged(), B_ERROR,
         "none of its first pictures can be decoded: the file is damaged.", 0, 0},
        {"frames 400 microseconds apart", clip("fast.mp4", "testsrc=s=160x120:r=2500", 10), B_OK,
         "its frames are 400 microseconds apart; it plays at 240 frames a second", 4166, 10},
        {"frames 30 seconds apart", clip("slow.mp4", "testsrc=s=160x120:r=1/30", 3), B_OK,
         "its frames are 30.00 seconds apart; it plays a frame every 10 seconds", 10000000, 3},
        {"a picture", picture, B_OK, "", 40000, 1},
        {"cover art declared at 90000 frames a second",
         Make("cover.mp3",
              {"-i", sound, "-i", picture, "-map", "0", "-map", "1", "-c:a", "libmp3lame", "-c:v",
               "png", "-disposition:v", "attached_pic", "-id3v2_version", "3"}),
         B_OK, "", 40000, 1},
        {"a sound", sound, B_ERROR, "", 0, 0},
        {"not a movie", Write("notes.txt", "Tapioca pearls need thirty minutes.\n"),
         B_MEDIA_NO_HANDLER, "", 0, 0},
        {"a folder", fDirectory, B_IS_A_DIRECTORY, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        entry_ref ref = Ref(c.path);
        VideoReader reader;
        // A starting text that no case expects shows that AddFile empties the note itself when it
        // has nothing to tell.
        std::string note = "unset";
        EXPECT_EQ(reader.SniffFile(&ref), c.status);
        EXPECT_EQ(reader.AddFile(&ref, &note), c.status);
        if (*c.told)
            EXPECT_NE(note.find(ref.name + ": " + c.told), std::string::npos) << note;
        else
            EXPECT_EQ(note, "");
        // This has to be an ASSERT, since the lines below dereference item 0. A new reader for
        // each case keeps the count at 0 or 1.
        ASSERT_EQ(reader.fClips.CountItems(), c.status == B_OK ? 1 : 0);
        if (c.status == B_OK) {
            const clip_info* added = static_cast<clip_info*>(reader.fClips.ItemAt(0));
            EXPECT_EQ(added->frame_duration, c.frameDuration);
            EXPECT_EQ(added->end, c.frameCount);
        }
    }
}

TEST_F(MovieFileCheckTest, AMovieTooLargeForTheMediaMemoryIsRefusedWithWhy)
{
    std::string path = Make("large.mkv", {"-f", "lavfi", "-i", "testsrc=s=1920x1080:r=25",
                                          "-frames:v", "2", "-c:v", "ffv1"});
    entry_ref ref = Ref(path);
    // With a limit of 8 the note speaks of 4 MB for one movie, half of the whole.
    setenv("TC_MEDIA_CACHE_MB", "8", 1);
    VideoReader reader;
    std::string note;
    EXPECT_EQ(reader.AddFile(&ref, &note), B_ERROR);
    EXPECT_EQ(reader.fClips.CountItems(), 0);
    EXPECT_NE(note.find("large.mkv: its 1920 x 1080 pictures need "), std::string::npos) << note;
    EXPECT_NE(note.find("more than the 4 MB one movie may take"), std::string::npos) << note;

    unsetenv("TC_MEDIA_CACHE_MB");
    // The same reader now takes the same file, so neither the limit nor the refusal may be
    // remembered from the first call. The note still holds the refusal at this point and must come
    // back empty.
    EXPECT_EQ(reader.AddFile(&ref, &note), B_OK);
    EXPECT_EQ(note, "");
}

// A still is decoded and converted once, however often its frame comes round.
TEST_F(MovieFileCheckTest, AStillIsDecodedOnce)
{
    entry_ref ref =
        Ref(Make("still.png", {"-f", "lavfi", "-i", "color=c=red:s=320x240", "-frames:v", "1"}));
    VideoReader reader;
    ASSERT_EQ(reader.LoadFile(&ref), B_OK);
    BBitmap* bitmap = nullptr;
    reader.fLock.Lock();
    ASSERT_EQ(reader.LoadClipForPlaying(0, &bitmap, false), B_OK);
    // Fifty rounds on a one-frame clip must leave the counters below at one read and one decode.
    for (int i = 0; i < 50; i++)
        reader.GetNextFrame(bitmap);
    kit_private::FrameStoreStats stats = kit_private::MediaTrackAccess::Stats(reader.fTrack);
    EXPECT_EQ(reader.fFrameDuration, 40000);
    reader.fLock.Unlock();
    EXPECT_EQ(stats.reads, 1);
    EXPECT_EQ(stats.decodedFrames, 1);
    // The picture is there: red, as B_RGB32 bytes blue, green, red.
    const uint8_t* pixel =
        static_cast<const uint8_t*>(bitmap->Bits()) + 120 * bitmap->BytesPerRow() + 160 * 4;
    EXPECT_LT(pixel[0], 16);
    EXPECT_LT(pixel[1], 16);
    EXPECT_GT(pixel[2], 240);
    // LoadClipForPlaying put the bitmap into the caller's pointer, and the caller deletes it.
    delete bitmap;
}

} // namespace
