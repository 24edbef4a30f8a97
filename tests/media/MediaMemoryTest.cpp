// The media memory of the whole program: two tracks playing backwards, which
// each want more frames kept than the budget holds, stay within it together,
// share it, and give it all back when they close.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ClipMaker.h"
#include "MediaFile.h"
#include "private/MediaMemory.h"
#include "private/TrackStats.h"

namespace
{

using kit_private::MediaMemory;

// These numbers belong together: a group of 30 and two more frames must need more than half the
// budget, 12 MB, or the two tracks would not have to compete. The first test checks that this
// still holds.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 60;
constexpr int kGroup = 30;
constexpr int64 kBudgetMB = 24;

class MediaMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fDirectory = clipmaker::MakeTempDir("tc-memory-");
        ASSERT_FALSE(fDirectory.empty());
        clipmaker::ClipSpec spec{"groups",
                                 "mp4",
                                 {"-c:v", "libx264", "-preset", "ultrafast", "-g",
                                  std::to_string(kGroup), "-pix_fmt", "yuv420p"},
                                 kWidth,
                                 kHeight,
                                 kFrames};
        std::string error;
        ASSERT_TRUE(clipmaker::MakeClip(fDirectory, spec, &fPath, &error)) << error;
    }
    void TearDown() override
    {
        // Unset first, then read again: the memory is shared by the whole process, and a test that
        // follows would otherwise inherit this budget.
        unsetenv("TC_MEDIA_CACHE_MB");
        MediaMemory::Shared().ReadBudget();
        clipmaker::RemoveTree(fDirectory);
    }

    std::string fDirectory;
    std::string fPath;
};

// Opens a clip and keeps what opening gave. ASSERT cannot be used in a constructor, so the result
// lies in negotiated for the test to check, with B_ERROR for no track. Read needs a track.
struct Player {
    explicit Player(const std::string& path)
    {
        get_ref_for_path(path.c_str(), &ref);
        file = std::make_unique<BMediaFile>(&ref);
        track = file->TrackAt(0);
        media_format format;
        std::memset(&format, 0, sizeof(format));
        // Zeroed fields leave the choice to the track; only the colour space is asked for.
        format.u.raw_video.display.format = B_RGB32;
        negotiated = track ? track->DecodedFormat(&format) : B_ERROR;
        buffer.resize((size_t)kWidth * 4 * kHeight);
    }
    status_t Read(int64 target)
    {
        int64 frame = target;
        track->SeekToFrame(&frame, B_MEDIA_SEEK_CLOSEST_BACKWARD);
        int64 count;
        return track->ReadFrames(buffer.data(), &count, nullptr);
    }
    entry_ref ref;
    std::unique_ptr<BMediaFile> file;
    BMediaTrack* track = nullptr;
    status_t negotiated = B_NO_INIT;
    std::vector<uint8_t> buffer;
};

TEST_F(MediaMemoryTest, TracksPlayingTogetherStayWithinTheBudgetAndGiveItBack)
{
    // What the process already holds is subtracted, so the peak is what the two players add.
    const int64 before = MediaMemory::Shared().HeldBytes();
    setenv("TC_MEDIA_CACHE_MB", std::to_string(kBudgetMB).c_str(), 1);
    const int64 budget = kBudgetMB << 20;
    int64 peak = 0;
    {
        Player first(fPath);
        Player second(fPath);
        ASSERT_EQ(first.negotiated, B_OK);
        ASSERT_EQ(second.negotiated, B_OK);
        // The reads alternate so that both tracks hold frames at the same time. The second pass
        // begins with a jump from frame 0 to 59.
        for (int pass = 0; pass < 2; pass++) {
            for (int64 f = kFrames - 1; f >= 0; f--) {
                ASSERT_EQ(first.Read(f), B_OK) << f;
                ASSERT_EQ(second.Read(f), B_OK) << f;
                peak = std::max(peak, MediaMemory::Shared().HeldBytes() - before);
            }
        }
        kit_private::FrameStoreStats stats = kit_private::MediaTrackAccess::Stats(first.track);
        // Each wants a group and two more frames kept; they get half each.
        ASSERT_GT(stats.frameBytes, 0);
        EXPECT_GT((kGroup + 2) * stats.frameBytes, budget / 2);
        EXPECT_LE(stats.capacityBytes, budget / 2);
        EXPECT_GT(stats.peakCachedBytes, 0);
    }
    EXPECT_LE(peak, budget);
    // Staying under the budget would prove little if hardly any of it were used.
    EXPECT_GT(peak, budget / 4);
    // The players closed at the end of the scope above, but their memory may come back a little
    // later, so wait before comparing.
    MediaMemory::Shared().WaitGivenBack();
    EXPECT_EQ(MediaMemory::Shared().HeldBytes(), before);
}

// The threads of this process.
int CountThreads()
{
    int count = 0;
    // Linux lists one entry here for each thread, those of the test program included, so callers
    // compare two counts.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        count++;
    }
    return count;
}

// A track playing a forward loop (a reading and a parked decoder) beside one
// playing back and forth (all three), each decoder with the threads the kit
// chooses: a store's decoders share the cores, and the store's two threads
// of its own come on top.
TEST_F(MediaMemoryTest, DecoderThreadsAreBoundedByTheCoresNotByTheDecoders)
{
    const int before = CountThreads();
    // hardware_concurrency may answer 0, which counts as one core. One is added and the sum capped
    // at 16: 8 cores give 9, 64 give 16.
    const int cores = std::min<int>(std::max(std::thread::hardware_concurrency(), 1u) + 1, 16);
    int peak = 0;
    {
        Player forward(fPath);
        Player both(fPath);
        ASSERT_EQ(forward.negotiated, B_OK);
        ASSERT_EQ(both.negotiated, B_OK);
        ASSERT_EQ(forward.track->SetLoop(5, kFrames, B_MEDIA_LOOP_FORWARD), B_OK);
        ASSERT_EQ(both.track->SetLoop(5, kFrames, B_MEDIA_LOOP_BACK_AND_FORTH), B_OK);
        for (int64 f = 5; f < kFrames; f++) {
            ASSERT_EQ(forward.Read(f), B_OK) << f;
            ASSERT_EQ(both.Read(f), B_OK) << f;
        }
        // The last frame was just read, so the way back starts at 58. Threads are counted on this
        // stretch, with the forward player still open.
        for (int64 f = kFrames - 2; f >= 5; f--) {
            ASSERT_EQ(both.Read(f), B_OK) << f;
            peak = std::max(peak, CountThreads() - before);
        }
        kit_private::FrameStoreStats stats = kit_private::MediaTrackAccess::Stats(both.track);
        EXPECT_GE(stats.parkTarget, 0);
    }
    EXPECT_GT(peak, 2);
    // With 8 cores this allows 2 * (9 + 2) + 1 = 23 threads: for each track the shared decoder
    // threads and two of its own, and one to spare.
    EXPECT_LE(peak, 2 * (cores + 2) + 1);
}

TEST_F(MediaMemoryTest, ATrackThatCannotFitIsRefused)
{
    // Half of 2 MB is less than six 640 × 480 pictures and the rows they are
    // converted in.
    setenv("TC_MEDIA_CACHE_MB", "2", 1);
    Player player(fPath);
    ASSERT_NE(player.track, nullptr);
    EXPECT_EQ(player.track->InitCheck(), B_NO_MEMORY);
    // The refusal comes with numbers: the track needs more than the 1048576 bytes it may have,
    // which is half the budget.
    EXPECT_GT(player.track->MemoryNeeded(), BMediaTrack::MemoryAllowed());
    EXPECT_EQ(BMediaTrack::MemoryAllowed(), 1 << 20);
    EXPECT_NE(player.Read(0), B_OK);
}

TEST_F(MediaMemoryTest, ABudgetThatMakesNoSenseIsSaidAndTheDefaultUsed)
{
    // No number, a negative one, and a number with letters behind it, which a parser that stops at
    // the first letter would take for 64.
    for (const char* nonsense : {"abc", "-1", "64abc"}) {
        setenv("TC_MEDIA_CACHE_MB", nonsense, 1);
        testing::internal::CaptureStderr();
        // Read twice with the same value, as the complaint may appear just once. The last check
        // tests that by comparing its first and last place in the output.
        MediaMemory::Shared().ReadBudget();
        MediaMemory::Shared().ReadBudget();
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(MediaMemory::Shared().BudgetBytes(), 1024LL << 20) << nonsense;
        EXPECT_NE(said.find(std::string("TC_MEDIA_CACHE_MB=\"") + nonsense + "\""),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find("makes no sense"), said.rfind("makes no sense")) << said;
    }
}

} // namespace
