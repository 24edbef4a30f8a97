// The video reader's playing order, points, directions and clip list, on
// clips whose frames carry their own numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "ClipMaker.h"
#include "Debug.h"
#include "OS.h"
#include "BeatClock.h"
#include "BeatLoop.h"
#include "VideoReader.h"
#include "private/TrackStats.h"

namespace {

// The frame numbers expected below follow from these values. At 40000 microseconds a frame, the 30
// frames last 1.2 s and are numbered 0 to 29.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kFrames = 30;

// Splits the path at its last slash into folder and leaf, so "/tmp/a/movie.mp4" becomes "/tmp/a"
// and "movie.mp4". A folder's own path works too, its last part becoming the leaf.
entry_ref RefFor(const std::string& path)
{
    size_t slash = path.rfind('/');
    return entry_ref(path.substr(0, slash).c_str(), path.substr(slash + 1).c_str());
}

// Makes the media files once, before the first test, because encoding is slow compared with the
// tests. The tests share the files and must not change them.
class Clips : public ::testing::Environment {
public:
    void SetUp() override
    {
        directory = clipmaker::MakeTempDir("tc-reader-");
        std::string error;
        // The -g 7 option limits the distance between key frames to seven, and the test of the
        // loop's jump relies on 7 and 14 being such frames. With -bf 2 the stream may hold
        // B-frames, so frames can be stored in another order than they are shown.
        clipmaker::ClipSpec movie{"movie", "mp4",
                                  {"-c:v", "libx264", "-preset", "veryfast", "-g", "7", "-bf", "2", "-pix_fmt",
                                   "yuv420p"},
                                  kWidth, kHeight, kFrames};
        // Differs from the movie in size and length, so that switching between the two clips calls
        // for a bitmap of another size.
        clipmaker::ClipSpec small{"small", "mkv", {"-c:v", "ffv1"}, 64, 48, 10};
        // The && chain stops at the first step that fails, so error still holds that step's
        // message when it is reported below.
        ok = clipmaker::MakeClip(directory, movie, &moviePath, &error) &&
             clipmaker::MakeClip(directory, small, &smallPath, &error);
        audioPath = directory + "/tone.wav";
        textPath = directory + "/readme.txt";
        ok = ok && clipmaker::RunTool({"-y", "-f", "lavfi", "-i", "sine=duration=0.3", audioPath}, {}, nullptr,
                                      &error) == 0;
        // Sound first, picture second: the clip's track is the second one.
        audioFirstPath = directory + "/audiofirst.mkv";
        ok = ok && clipmaker::RunTool({"-y", "-i", audioPath, "-i", moviePath, "-map", "0:a", "-map", "1:v",
                                       "-c", "copy", audioFirstPath},
                                      {}, nullptr, &error) == 0;
        FILE* text = fopen(textPath.c_str(), "w");
        if (text) {
            fputs("not a movie\n", text);
            fclose(text);
        }
        // ADD_FAILURE records the failure but does not stop the run. Each VideoReaderTest
        // therefore checks ok again in its own SetUp.
        if (!ok)
            ADD_FAILURE() << error;
    }
    void TearDown() override { clipmaker::RemoveTree(directory); }

    std::string directory, moviePath, smallPath, audioPath, audioFirstPath, textPath;
    bool ok = false;
};

// Registered during static initialisation, so that it is known before the tests run. GoogleTest
// owns the object and deletes it; this pointer only lends the tests its paths and must not be
// deleted here.
Clips* gClips = static_cast<Clips*>(::testing::AddGlobalTestEnvironment(new Clips));

std::vector<std::string> gDebuggerMessages;

// Installed in place of the debugger by the missing-lock test. It returns normally, so the
// reader's method carries on after its complaint and the test can look at what it did. The
// messages are kept in a global because a plain function has no fixture to reach.
void RecordDebugger(const char* message)
{
    gDebuggerMessages.push_back(message);
}

// Gives each test a fresh reader with the movie in its list as clip 0. The clip is listed but not
// yet loaded, so a test that wants frames calls Load first, which also fills in the bitmap.
class VideoReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gClips->ok);
        ref = RefFor(gClips->moviePath);
        ASSERT_EQ(reader.LoadFile(&ref), B_OK);
    }
    // The fixture owns whatever bitmap the last load left here. Tests that swap it with another
    // must still leave exactly one for this delete.
    void TearDown() override { delete bitmap; }

    // Passes the address of the fixture's bitmap, since loading a clip may put one of another size
    // in its place. Without resume the clip begins at its start or end point, depending on
    // direction; with resume it continues from its remembered position.
    status_t Load(int32 index, bool resume = false)
    {
        reader.fLock.Lock();
        status_t status = reader.LoadClipForPlaying(index, &bitmap, resume);
        reader.fLock.Unlock();
        return status;
    }

    // The number of the frame the next call delivers.
    int Next()
    {
        // Reads the number out of the delivered pixels instead of asking the reader, so a counter
        // that disagrees with the picture shows up. It needs a loaded clip of kWidth by kHeight,
        // because the bitmap is used without a null check.
        reader.fLock.Lock();
        reader.GetNextFrame(bitmap);
        reader.fLock.Unlock();
        return clipmaker::ReadFrameNumber(bitmap->Bits(), kWidth, kHeight, bitmap->BytesPerRow());
    }

    // Plays n frames; returns what was delivered and what was reported.
    void Play(int n, std::vector<int>* delivered, std::vector<int64>* reported)
    {
        // The counter is read after each frame has been delivered. Played forwards it therefore
        // names the frame to come: delivering 5 reports 6. Results are appended, so callers clear
        // the vectors themselves to start afresh.
        for (int i = 0; i < n; i++) {
            delivered->push_back(Next());
            reported->push_back(reader.CurrentFrameNumber());
        }
    }

    // Takes a member pointer so that one helper serves both SetClipStart and SetClipEnd, which
    // expect the caller to hold fLock.
    void Locked(void (VideoReader::*operation)(int64), int64 value)
    {
        reader.fLock.Lock();
        (reader.*operation)(value);
        reader.fLock.Unlock();
    }

    void Direction(clip_direction direction)
    {
        reader.fLock.Lock();
        reader.SetClipDirection(direction);
        reader.fLock.Unlock();
    }

    VideoReader reader;
    entry_ref ref;
    BBitmap* bitmap = nullptr;
};

// SetUp has already added a clip, so this also shows that adding a clip does not load it. With
// nothing loaded, asking for a frame with a null bitmap is accepted and leaves the counter at 0.
TEST_F(VideoReaderTest, IdleReaderHasNothingToPlay)
{
    EXPECT_EQ(reader.CurrentClip(), -1);
    EXPECT_EQ(reader.ClipStart(), 0);
    EXPECT_EQ(reader.ClipEnd(), 0);
    EXPECT_EQ(reader.ClipDirection(), FORWARDS);
    EXPECT_EQ(reader.fNextFrameTime, 0);
    EXPECT_EQ(reader.fFrameStep, 0);
    // Starting from -1 proves that the call writes zeros, and does not merely leave the variables
    // as they were.
    float width = -1, height = -1;
    reader.GetClipDimensions(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    reader.fLock.Lock();
    reader.GetNextFrame(nullptr);
    reader.fLock.Unlock();
    EXPECT_EQ(reader.CurrentFrameNumber(), 0);
}

TEST_F(VideoReaderTest, AddedClipDescribesItsTrack)
{
    ASSERT_EQ(reader.fClips.CountItems(), 1);
    const clip_info* clip = static_cast<clip_info*>(reader.fClips.ItemAt(0));
    EXPECT_EQ(clip->track, 0);
    EXPECT_EQ(clip->start, 0);
    // The end is exclusive: 30 is one past the last frame, 29.
    EXPECT_EQ(clip->end, kFrames);
    EXPECT_EQ(clip->position, 0);
    EXPECT_EQ(clip->frame_duration, 40000);
    EXPECT_EQ(clip->direction, FORWARDS);

    entry_ref audioFirst = RefFor(gClips->audioFirstPath);
    ASSERT_EQ(reader.LoadFile(&audioFirst), B_OK);
    // The track number counts every stream in the file. The sound is stream 0 here, so the picture
    // is 1.
    EXPECT_EQ(static_cast<clip_info*>(reader.fClips.ItemAt(1))->track, 1);
}

TEST_F(VideoReaderTest, SniffingAndAddingRefuseWhatCannotPlay)
{
    struct Case {
        const char* what;
        std::string path;
        status_t sniff;
    } cases[] = {
        {"movie", gClips->moviePath, B_OK},
        {"sound only", gClips->audioPath, B_ERROR},
        {"text", gClips->textPath, B_MEDIA_NO_HANDLER},
        {"folder", gClips->directory, B_IS_A_DIRECTORY},
        {"missing", gClips->directory + "/gone.mp4", B_ENTRY_NOT_FOUND},
    };
    for (const Case& c : cases) {
        entry_ref file = RefFor(c.path);
        // Counted anew for each case, because the movie case really adds a clip and raises the
        // count for those after it.
        int32 before = reader.fClips.CountItems();
        EXPECT_EQ(reader.SniffFile(&file), c.sniff) << c.what;
        EXPECT_EQ(reader.LoadFile(&file) == B_OK, c.sniff == B_OK) << c.what;
        EXPECT_EQ(reader.fClips.CountItems(), before + (c.sniff == B_OK ? 1 : 0)) << c.what;
    }
}

TEST_F(VideoReaderTest, LoadingMakesABitmapOfTheClipsSize)
{
    entry_ref small = RefFor(gClips->smallPath);
    ASSERT_EQ(reader.LoadFile(&small), B_OK);
    ASSERT_EQ(Load(1), B_OK);
    ASSERT_NE(bitmap, nullptr);
    // BRect edges are inclusive, so 64 by 48 pixels run from 0 to 63 and from 0 to 47.
    EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 63, 47));
    EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);
    bigtime_t before = system_time();
    ASSERT_EQ(Load(0), B_OK);
    EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, kWidth - 1, kHeight - 1));
    EXPECT_EQ(reader.CurrentClip(), 0);
    EXPECT_EQ(reader.fFrameCount, kFrames);
    EXPECT_EQ(reader.fDuration, kFrames * 40000);
    EXPECT_EQ(reader.fFrameDuration, 40000);
    // The first frame is due one frame duration after the moment of loading. That moment lies
    // somewhere between the two clock readings, which gives the lower and upper bounds.
    EXPECT_GE(reader.fNextFrameTime, before + 40000);
    EXPECT_LE(reader.fNextFrameTime, system_time() + 40000);
    float width, height;
    reader.GetClipDimensions(&width, &height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
}

TEST_F(VideoReaderTest, ForwardsLoopsOverTheRange)
{
    ASSERT_EQ(Load(0), B_OK);
    Locked(&VideoReader::SetClipStart, 5);
    Locked(&VideoReader::SetClipEnd, 9);
    // Loading again moves the reader to the new start point; changing the points alone would not
    // restart the playback.
    ASSERT_EQ(Load(0), B_OK);
    std::vector<int> delivered;
    std::vector<int64> reported;
    Play(6, &delivered, &reported);
    EXPECT_EQ(delivered, (std::vector<int>{5, 6, 7, 8, 5, 6}));
    // After frame 8 the counter would reach 9, the excluded end, so it already reads 5, the next
    // frame to be shown.
    EXPECT_EQ(reported, (std::vector<int64>{6, 7, 8, 5, 6, 7}));
}

TEST_F(VideoReaderTest, BackwardsLoopsOverTheRange)
{
    ASSERT_EQ(Load(0), B_OK);
    Locked(&VideoReader::SetClipStart, 3);
    Locked(&VideoReader::SetClipEnd, 17);
    Direction(BACKWARDS);
    ASSERT_EQ(Load(0), B_OK);
    // Backwards, the counter starts on the excluded end and is stepped down before the read, so
    // the first frame delivered is 16.
    EXPECT_EQ(reader.CurrentFrameNumber(), 17);
    std::vector<int> delivered;
    std::vector<int64> reported;
    Play(16, &delivered, &reported);
    std::vector<int> expected;
    std::vector<int64> where;
    // Sixteen calls make one full pass of fourteen frames, 16 down to 3, and two more after the
    // wrap. In this direction the counter names the frame just shown, except after frame 3, where
    // it has already jumped to 17.
    for (int f = 16; f >= 3; f--) {
        expected.push_back(f);
        where.push_back(f);
    }
    where.back() = 17;
    expected.push_back(16);
    where.push_back(16);
    expected.push_back(15);
    where.push_back(15);
    EXPECT_EQ(delivered, expected);
    EXPECT_EQ(reported, where);
}

TEST_F(VideoReaderTest, BackAndForthTurnsAtBothEnds)
{
    ASSERT_EQ(Load(0), B_OK);
    Locked(&VideoReader::SetClipStart, 24);
    Direction(BACK_AND_FORTH);
    ASSERT_EQ(Load(0), B_OK);
    std::vector<int> delivered;
    std::vector<int64> reported;
    // The end point is the track's end, 30, where there is no frame to read. On the second way up
    // this gives 29 three times: once as itself, once kept by the failed read, and once as the
    // first frame on the way down.
    Play(6 + 6 + 7 + 2, &delivered, &reported);
    // Up 24..29, 29 again, down to 24, up from the read position to the
    // track's end (whose read fails and keeps 29), then down again.
    std::vector<int> expected = {24, 25, 26, 27, 28, 29, 29, 28, 27, 26, 25, 24,
                                 25, 26, 27, 28, 29, 29, 29, 28};
    expected.push_back(27);
    EXPECT_EQ(delivered, expected);
    // At each turn the counter rests on the boundary itself: 30 after the sixth call, the last on
    // the way up, and 24 after the twelfth, the last on the way down.
    EXPECT_EQ(reported[5], 30);
    EXPECT_EQ(reported[11], 24);
}

// A back-and-forth range that fits in the track's frames is decoded once:
// the frame at its end, which the reader shows before turning, is kept
// with the rest.
TEST_F(VideoReaderTest, BackAndForthOverAShortRangeDecodesItOnce)
{
    ASSERT_EQ(Load(0), B_OK);
    Locked(&VideoReader::SetClipStart, 16);
    Locked(&VideoReader::SetClipEnd, 20);
    Direction(BACK_AND_FORTH);
    ASSERT_EQ(Load(0), B_OK);
    std::vector<int> delivered;
    std::vector<int64> reported;
    // In the order of the test above, these calls give 16 to 19, 19 to 16, then 17 to 20. Frame 20
    // has thus been read before the decode count is taken, and the 36 calls after it must add
    // nothing.
    Play(12, &delivered, &reported);
    int64 before = kit_private::MediaTrackAccess::Stats(reader.fTrack).decodedFrames;
    Play(36, &delivered, &reported);
    EXPECT_EQ(kit_private::MediaTrackAccess::Stats(reader.fTrack).decodedFrames, before);
    // The end frame does appear here, unlike in a forwards loop, because the track goes on beyond
    // 20 and the read at the turn succeeds.
    EXPECT_EQ(*std::max_element(delivered.begin(), delivered.end()), 20);
    EXPECT_EQ(*std::min_element(delivered.begin(), delivered.end()), 16);
}

// Where the track has a decoder wait for the jump back to the start; -1
// when none is there within a few seconds.
int64 ParkedFrame(const VideoReader& reader, int64 wanted)
{
    int64 parked = -1;
    // The decoder gets into place in its own time, so the statistics are polled: up to 1000 looks,
    // 5 ms apart, or about five seconds. The last number seen is returned, so a failed expectation
    // prints where the decoder really was.
    for (int i = 0; i < 1000 && parked != wanted; i++) {
        parked = kit_private::MediaTrackAccess::Stats(reader.fTrack).parkedFrame;
        if (parked != wanted)
            snooze(5000);
    }
    return parked;
}

TEST_F(VideoReaderTest, TheTrackIsToldWhereTheLoopJumps)
{
    // Starts at key frames (every seventh frame), where the decoder waits.
    ASSERT_EQ(Load(0), B_OK);
    Locked(&VideoReader::SetClipStart, 7);
    Locked(&VideoReader::SetClipEnd, 28);
    ASSERT_EQ(Load(0), B_OK);
    EXPECT_EQ(Next(), 7);
    EXPECT_EQ(ParkedFrame(reader, 7), 7);
    // Moving the start during play does not move the reading place: the next frame is still 8. The
    // decoder that waits, however, has to move from 7 to 14.
    Locked(&VideoReader::SetClipStart, 14);
    EXPECT_EQ(Next(), 8);
    EXPECT_EQ(ParkedFrame(reader, 14), 14);
    // Played backwards, the loop jumps up to its end: nothing waits at the start.
    Direction(BACKWARDS);
    Next();
    EXPECT_EQ(ParkedFrame(reader, -1), -1);
}

TEST_F(VideoReaderTest, SingleFrameRangeRepeatsItsFrame)
{
    ASSERT_EQ(Load(0), B_OK);
    Locked(&VideoReader::SetClipStart, 12);
    // With an exclusive end, 12 to 13 holds just frame 12, so the loop wraps after each frame.
    Locked(&VideoReader::SetClipEnd, 13);
    ASSERT_EQ(Load(0), B_OK);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(Next(), 12);
}

// As the looper plays: each frame into the spare bitmap, which then takes
// the shown one's place. Frames follow in order, and a range of one frame is
// decoded once, however the two bitmaps take turns.
TEST_F(VideoReaderTest, TwoBitmapsTakeTurnsShowingTheFrames)
{
    ASSERT_EQ(Load(0), B_OK);
    reader.fLock.Lock();
    // The caller owns this bitmap. The swaps below may exchange it with the fixture's, but there
    // are two pointers to two bitmaps throughout, so deleting spare here and bitmap in TearDown
    // frees each once.
    BBitmap* spare = reader.NewClipBitmap();
    reader.fLock.Unlock();
    ASSERT_NE(spare, nullptr);
    // The second argument is the bitmap now on show. A false result means that it already holds
    // the wanted frame and the spare was not filled, so swapping then would bring up an old
    // picture.
    auto step = [&] {
        reader.fLock.Lock();
        bool decoded = reader.GetNextFrame(spare, bitmap);
        reader.fLock.Unlock();
        if (decoded)
            std::swap(spare, bitmap);
        return decoded;
    };
    for (int expected = 0; expected < 8; expected++) {
        EXPECT_TRUE(step());
        EXPECT_EQ(clipmaker::ReadFrameNumber(bitmap->Bits(), kWidth, kHeight, bitmap->BytesPerRow()),
                  expected);
    }
    Locked(&VideoReader::SetClipStart, 12);
    Locked(&VideoReader::SetClipEnd, 13);
    ASSERT_EQ(Load(0), B_OK);
    EXPECT_TRUE(step());
    // Taken after the first step, which has to read frame 12. The four repeats must leave the
    // number of reads unchanged.
    int64 decodedBefore = kit_private::MediaTrackAccess::Stats(reader.fTrack).reads;
    for (int i = 0; i < 4; i++) {
        EXPECT_FALSE(step());
        EXPECT_EQ(clipmaker::ReadFrameNumber(bitmap->Bits(), kWidth, kHeight, bitmap->BytesPerRow()),
                  12);
    }
    EXPECT_EQ(kit_private::MediaTrackAccess::Stats(reader.fTrack).reads, decodedBefore);
    reader.fLock.Lock();
    EXPECT_FALSE(reader.FitsClip(nullptr));
    BBitmap small(BRect(0, 0, 15, 15), B_RGB32);
    EXPECT_FALSE(reader.FitsClip(&small));
    EXPECT_TRUE(reader.FitsClip(spare));
    reader.fLock.Unlock();
    delete spare;
}

TEST_F(VideoReaderTest, PointsKeepOneFrameInTheRange)
{
    ASSERT_EQ(Load(0), B_OK);
    // A start beyond the track is pulled back to 29, which leaves one frame before the end at 30.
    Locked(&VideoReader::SetClipStart, 40);
    EXPECT_EQ(reader.ClipStart(), kFrames - 1);
    Locked(&VideoReader::SetClipStart, 10);
    // An end at or before the start becomes start plus one, here 11, so the range still holds
    // frame 10.
    Locked(&VideoReader::SetClipEnd, 4);
    EXPECT_EQ(reader.ClipEnd(), 11);
    EXPECT_EQ(reader.CurrentFrameNumber(), 10);

    Locked(&VideoReader::SetClipEnd, 20);
    ASSERT_EQ(Load(0), B_OK);
    for (int i = 0; i < 8; i++)
        Next();
    EXPECT_EQ(reader.CurrentFrameNumber(), 18);
    // The counter, at 18, now lies outside the range and is moved to 14, the last frame before the
    // new end. The track's read position stays where it was.
    Locked(&VideoReader::SetClipEnd, 15);
    EXPECT_EQ(reader.CurrentFrameNumber(), 14);
    // One more read from the old track position, then the jump to the start.
    EXPECT_EQ(Next(), 18);
    EXPECT_EQ(reader.CurrentFrameNumber(), 10);
    EXPECT_EQ(Next(), 10);
}

TEST_F(VideoReaderTest, ChangingDirectionMovesTheCounterIntoTheRange)
{
    ASSERT_EQ(Load(0), B_OK);
    Locked(&VideoReader::SetClipStart, 6);
    Locked(&VideoReader::SetClipEnd, 12);
    EXPECT_EQ(reader.CurrentFrameNumber(), 7);
    Locked(&VideoReader::SetClipStart, 7);
    // The range is now 7 to 12. Turning backwards puts the counter on 12, the excluded end, and
    // stepping down from there shows 11.
    Direction(BACKWARDS);
    EXPECT_EQ(reader.fFrameStep, -1);
    EXPECT_EQ(reader.CurrentFrameNumber(), 12);
    EXPECT_EQ(Next(), 11);
    // Frame 11 still lies before the end at 12, so the counter stays. Once the end is 11 it no
    // longer fits, and choosing the direction again sends it to the start, 7.
    Direction(FORWARDS);
    EXPECT_EQ(reader.CurrentFrameNumber(), 11);
    Locked(&VideoReader::SetClipEnd, 11);
    Direction(FORWARDS);
    EXPECT_EQ(reader.CurrentFrameNumber(), 7);
    EXPECT_EQ(reader.ClipDirection(), FORWARDS);
}

// The frame shown is the frame the counter names, also after choosing
// Back & Forth once Backwards has wrapped to the end.
TEST_F(VideoReaderTest, MovedCountersAreFollowedByTheFramesShown)
{
    ASSERT_EQ(Load(0), B_OK);
    Direction(BACKWARDS);
    ASSERT_EQ(Load(0), B_OK);
    std::vector<int> delivered;
    std::vector<int64> reported;
    // Thirty frames backwards run from 29 to 0, after which the counter has wrapped to 30, a
    // number no frame has. Changing direction must bring both the counter and the track back to 0,
    // or the pictures and the numbers would part.
    Play(kFrames, &delivered, &reported);
    ASSERT_EQ(delivered.back(), 0);
    ASSERT_EQ(reported.back(), kFrames);
    Direction(BACK_AND_FORTH);
    EXPECT_EQ(reader.CurrentFrameNumber(), 0);
    delivered.clear();
    reported.clear();
    Play(6, &delivered, &reported);
    EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(reported, (std::vector<int64>{1, 2, 3, 4, 5, 6}));
}

TEST_F(VideoReaderTest, ClipsRememberPointsDirectionAndPosition)
{
    entry_ref small = RefFor(gClips->smallPath);
    ASSERT_EQ(reader.LoadFile(&small), B_OK);
    ASSERT_EQ(Load(0), B_OK);
    Locked(&VideoReader::SetClipStart, 4);
    Locked(&VideoReader::SetClipEnd, 20);
    Direction(BACK_AND_FORTH);
    // Loading another clip stores the first one's points and direction in its list entry. Loading
    // the first again without resume restores them but begins at its start, 4.
    ASSERT_EQ(Load(1), B_OK);
    ASSERT_EQ(Load(0), B_OK);
    EXPECT_EQ(reader.ClipStart(), 4);
    EXPECT_EQ(reader.ClipEnd(), 20);
    EXPECT_EQ(reader.ClipDirection(), BACK_AND_FORTH);
    EXPECT_EQ(reader.CurrentFrameNumber(), 4);
    for (int i = 0; i < 3; i++)
        Next();
    ASSERT_EQ(Load(1), B_OK);
    ASSERT_EQ(Load(0, true), B_OK);
    // Frames 4, 5 and 6 were shown before the switch, so the remembered position is 7, the next
    // one due.
    EXPECT_EQ(reader.CurrentFrameNumber(), 7);
    EXPECT_EQ(reader.fFrameStep, 1);
    EXPECT_EQ(Next(), 7);
}

TEST_F(VideoReaderTest, FailedLoadLeavesTheReaderIdle)
{
    ASSERT_EQ(Load(0), B_OK);
    // The list holds one clip, so index 5 does not exist. The clip that was playing is closed all
    // the same, and no half-loaded state remains.
    EXPECT_EQ(Load(5), B_ERROR);
    EXPECT_EQ(reader.CurrentClip(), -1);
    EXPECT_EQ(reader.fNextFrameTime, 0);
    EXPECT_EQ(reader.fMediaFile, nullptr);
    EXPECT_EQ(static_cast<clip_info*>(reader.fClips.ItemAt(0))->position, 0);
}

TEST_F(VideoReaderTest, RemovingFilesKeepsTheLoadedClipsNumber)
{
    entry_ref small = RefFor(gClips->smallPath);
    ASSERT_EQ(reader.LoadFile(&small), B_OK);
    ASSERT_EQ(reader.LoadFile(&ref), B_OK);
    ASSERT_EQ(Load(2), B_OK);
    reader.fLock.Lock();
    // Clip 2 is the loaded one and cannot be removed, and 3 is past the end of the list. Removing
    // clip 0 shifts the others down, so the loaded clip's number must drop from 2 to 1.
    EXPECT_EQ(reader.UnloadFile(2), B_ERROR);
    EXPECT_EQ(reader.UnloadFile(3), B_ERROR);
    EXPECT_EQ(reader.UnloadFile(0), B_OK);
    EXPECT_EQ(reader.CurrentClip(), 1);
    EXPECT_EQ(reader.fClips.CountItems(), 2);
    reader.fLock.Unlock();
}

TEST_F(VideoReaderTest, ForeignBitmapIsLeftAlone)
{
    ASSERT_EQ(Load(0), B_OK);
    BBitmap small(BRect(0, 0, 15, 15), B_RGB32);
    // A copy of the pixels as they were. The 16 by 16 bitmap does not fit the clip, so nothing may
    // be written to it, yet the counter still advances to 1 and playback keeps its pace.
    std::vector<uint8_t> before((uint8_t*)small.Bits(), (uint8_t*)small.Bits() + small.BitsLength());
    reader.fLock.Lock();
    reader.GetNextFrame(&small);
    reader.fLock.Unlock();
    EXPECT_EQ(std::vector<uint8_t>((uint8_t*)small.Bits(), (uint8_t*)small.Bits() + small.BitsLength()), before);
    EXPECT_EQ(reader.CurrentFrameNumber(), 1);
}

// Each call is made without the lock and must report exactly one message while still doing its
// work. UnloadClip comes last because it leaves the reader idle, which the check after the loop
// relies on.
TEST_F(VideoReaderTest, LockedOperationsReportAMissingLock)
{
    ASSERT_EQ(Load(0), B_OK);
    struct Case {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { reader.LoadClipForPlaying(0, &bitmap, false); }, "VideoReader must be locked before loading clip\n"},
        {[&] { reader.GetNextFrame(bitmap); }, "VideoReader must be locked before grabbing a frame\n"},
        {[&] { reader.SetClipDirection(FORWARDS); }, "VideoReader must be locked before a clip's direction\n"},
        {[&] { reader.SetClipEnd(10); }, "VideoReader must be locked before setting an end point\n"},
        {[&] { reader.SetClipStart(1); }, "VideoReader must be locked before setting a start point\n"},
        {[&] { reader.UnloadFile(4); }, "VideoReader must be locked before unloading a file\n"},
        {[&] { reader.UnloadClip(); }, "VideoReader must be locked before unloading clip\n"},
    };
    debugger_hook previous = set_debugger_hook(RecordDebugger);
    for (const Case& c : cases) {
        gDebuggerMessages.clear();
        c.call();
        ASSERT_EQ(gDebuggerMessages.size(), 1u) << c.message;
        EXPECT_EQ(gDebuggerMessages[0], c.message);
    }
    // The work is still done.
    EXPECT_EQ(reader.CurrentClip(), -1);
    gDebuggerMessages.clear();
    // The same kind of calls with the lock held must report nothing.
    Load(0);
    reader.fLock.Lock();
    reader.SetClipStart(2);
    reader.fLock.Unlock();
    EXPECT_TRUE(gDebuggerMessages.empty());
    set_debugger_hook(previous);
}

// Stands in for the system clock, so the test sets the time of each call itself and does not
// depend on how fast it runs.
bigtime_t gNowUs = 0;
bigtime_t fake_clock()
{
    return gNowUs;
}

// A loop on the beat shows the frame its timeline gives for the time of
// each call, in both directions, and the clip's own order again once it
// no longer follows.
TEST_F(VideoReaderTest, ALoopOnTheBeatShowsTheFramesItsTimelineGives)
{
    ASSERT_EQ(Load(0), B_OK);
    reader.fClock = fake_clock;
    // At 100 beats a minute a beat lasts 0.6 s, half the clip's own 1.2 s. Each 40 ms step of the
    // clock therefore moves two frames along the loop, so simply playing the next frame would
    // fail.
    ASSERT_EQ(BBeatClock::Set(100.0, 0), B_OK);
    reader.fLock.Lock();
    reader.SetFollowBeats(1); // 30 frames in 0.6 s, at 25 frames a second
    reader.fLock.Unlock();
    for (clip_direction direction : {FORWARDS, BACKWARDS}) {
        Direction(direction);
        for (gNowUs = 1000000; gNowUs < 2300000; gNowUs += 40000) {
            const int64 wanted = beat_loop_frame(0, kFrames, direction, 1, 100.0, 0, gNowUs);
            ASSERT_EQ(Next(), wanted) << gNowUs;
            EXPECT_EQ(reader.CurrentFrameNumber(), wanted);
        }
    }
    reader.fLock.Lock();
    reader.SetFollowBeats(3); // not a beat count: the clip's own rate
    reader.fLock.Unlock();
    EXPECT_EQ(reader.FollowBeats(), 0);
    Direction(FORWARDS);
    const int first = Next();
    // The remainder covers a first frame of 29, which is followed by 0.
    EXPECT_EQ(Next(), (first + 1) % kFrames);
    // The beat is set through static calls and outlives this reader, so it is cleared for whatever
    // runs next.
    BBeatClock::Clear();
}

} // namespace
