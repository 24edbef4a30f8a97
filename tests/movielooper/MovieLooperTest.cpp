// The movie looper plug-in's frame loop, as the host drives it: messages to
// the pipeline and the preview window, stopping, starting and exiting.

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <thread>

#include "Bitmap.h"
#include "ClipMaker.h"
#include "ControlsTestSupport.h"
#include "Looper.h"
#include "Messenger.h"
#include "MovieLooper.h"
#include "OS.h"
#include "TCMessages.h"
#include "VideoReader.h"

namespace {

// Runs the movie looper plug-in on a thread of its own and checks, in order, the messages it sends
// to two recording handlers. SetUp makes two clips, instantiates the plug-in with messengers to
// the handlers, loads the clips and only then starts run. A test picks a clip with Choose and
// collects messages with Until, which empties the log that both handlers share. TearDown calls
// exit, joins the thread and then frees the plug-in, so that run has returned before its data
// goes.
class MovieLooperPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory = clipmaker::MakeTempDir("tc-looper-");
        std::string error, path;
        // 64 x 48 pixels, 10 frames at 50 a second, so a frame period of 1000000 / 50 = 20000
        // microseconds. The second clip differs in both size and rate, so a switch between them
        // has both changes to announce.
        clipmaker::ClipSpec first{"first", "mkv", {"-c:v", "ffv1"}, 64, 48, 10, 50, 1};
        clipmaker::ClipSpec second{"second", "mkv", {"-c:v", "ffv1"}, 32, 32, 10, 25, 1};
        ASSERT_TRUE(clipmaker::MakeClip(directory, first, &path, &error)) << error;
        refs.emplace_back(directory.c_str(), "first.mkv");
        ASSERT_TRUE(clipmaker::MakeClip(directory, second, &path, &error)) << error;
        refs.emplace_back(directory.c_str(), "second.mkv");

        sink = new BLooper("sink");
        pipelineHandler = new RecordingHandler("pipeline", &log);
        windowHandler = new RecordingHandler("window", &log);
        // A looper must be locked while handlers are added. They are in place before Run and
        // before the messengers that name them are made.
        sink->Lock();
        sink->AddHandler(pipelineHandler);
        sink->AddHandler(windowHandler);
        sink->Unlock();
        sink->Run();
        tc_source_args args{new BMessenger(pipelineHandler, sink), new BMessenger(windowHandler, sink), 1};
        record = static_cast<tc_source_plugin*>(movie_looper_instantiate(&args));
        ASSERT_NE(record, nullptr);
        data = static_cast<movie_looper_private*>(record->data);
        // The order of loading gives the clips their numbers for Choose: 0 is first.mkv, 1 is
        // second.mkv. The plug-in's thread has not been started yet.
        for (const entry_ref& ref : refs)
            ASSERT_EQ(data->reader->LoadFile(&ref), B_OK);
        runner = std::thread([this] { record->run(record); });
    }

    void TearDown() override
    {
        // record stays null when SetUp fails before the plug-in exists, and then there is no
        // thread to join either.
        if (record) {
            record->exit(record);
            runner.join();
            record->free(record);
            delete record;
        }
        // The handlers are taken off under the lock and deleted by the test afterwards. Quit
        // deletes the looper, so sink must not be used after it.
        if (sink->Lock()) {
            sink->RemoveHandler(pipelineHandler);
            sink->RemoveHandler(windowHandler);
            sink->Quit();
        }
        delete pipelineHandler;
        delete windowHandler;
        clipmaker::RemoveTree(directory);
    }

    // As the settings view does it: frame lock, then the reader's lock.
    void Choose(int32 clip)
    {
        data->frame_lock.Lock();
        data->reader->fLock.Lock();
        // The loader gets the address of the frame pointer and may put another bitmap there, which
        // is why the plug-in's thread is kept out by both locks.
        ASSERT_EQ(data->reader->LoadClipForPlaying(clip, &data->frame, false), B_OK);
        data->reader->fLock.Unlock();
        data->frame_lock.Unlock();
    }

    // Messages until `count` of code `what` arrived (all of them, in order).
    std::vector<BMessage> Until(uint32 what, size_t count)
    {
        // Take empties the log, so the messages are gathered here and counted afresh on each
        // round. After five seconds the list is returned as it is, perhaps with fewer than count;
        // callers check its size before indexing.
        std::vector<BMessage> all;
        bigtime_t deadline = system_time() + 5000000;
        while (system_time() < deadline) {
            log.WaitFor(1, 100000);
            for (BMessage& m : log.Take())
                all.push_back(m);
            size_t seen = 0;
            for (const BMessage& m : all)
                seen += m.what == what;
            if (seen >= count)
                break;
        }
        return all;
    }

    static size_t CountOf(const std::vector<BMessage>& messages, uint32 what)
    {
        size_t n = 0;
        for (const BMessage& m : messages)
            n += m.what == what;
        return n;
    }

    std::string directory;
    std::vector<entry_ref> refs;
    MessageLog log;
    BLooper* sink = nullptr;
    RecordingHandler* pipelineHandler = nullptr;
    RecordingHandler* windowHandler = nullptr;
    tc_source_plugin* record = nullptr;
    movie_looper_private* data = nullptr;
    std::thread runner;
};

TEST_F(MovieLooperPluginTest, ExitBeforeRunHasBegunLetsRunReturn)
{
    // A second instance, ended before its run is called, as a source unloaded
    // the moment it was handed to its thread is.
    tc_source_args args{nullptr, nullptr, 0};
    auto* early = static_cast<tc_source_plugin*>(movie_looper_instantiate(&args));
    ASSERT_NE(early, nullptr);
    early->exit(early);
    std::promise<void> returned;
    std::future<void> done = returned.get_future();
    std::thread late([early, &returned] {
        early->run(early);
        returned.set_value();
    });
    // A bounded wait turns a run that never returns into a failed test instead of a hanging one.
    bool finished = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(finished) << "run waits for the lock exit keeps";
    if (!finished) {
        // Joining would hang, and destroying a std::thread that is still joinable ends the
        // program. The plug-in is not freed on this path, as the thread may still be inside run.
        late.detach();
        return;
    }
    late.join();
    early->free(early);
    delete early;
}

TEST_F(MovieLooperPluginTest, IdleUntilAClipIsChosen)
{
    EXPECT_EQ(record->getFrame(record), nullptr);
    // A right edge left of the left edge makes the rectangle invalid, which stands for no picture.
    EXPECT_EQ(record->outputSize(record), BRect(0, 0, -1, -1));
    EXPECT_EQ(record->nextFrameTime(record), 0);
    EXPECT_EQ(record->getUI(record), record->getUI(record));
    EXPECT_NE(record->getUI(record), nullptr);
    snooze(250000);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(MovieLooperPluginTest, AnnouncesTheClipThenDrawsAndIsReadyOnce)
{
    Choose(0);
    std::vector<BMessage> messages = Until(TC_DRAW, 3);
    // The three draws waited for come with the announcements, so index 3 exists.
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(messages[0].what, (uint32)TC_FRAMERATE_CHANGED);
    int64 period = 0;
    EXPECT_EQ(messages[0].FindInt64("framerate", &period), B_OK);
    EXPECT_EQ(period, 20000);
    EXPECT_EQ(messages[1].what, (uint32)TC_FRAME_SIZE_CHANGED);
    // The period travels with the rate message alone.
    EXPECT_EQ(messages[1].FindInt64("framerate", &period), B_NAME_NOT_FOUND);
    EXPECT_EQ(messages[2].what, (uint32)TC_DRAW);
    EXPECT_EQ(messages[3].what, (uint32)TC_SOURCE_READY);
    for (const BMessage& m : messages) {
        int32 which = -1;
        if (m.what != TC_DRAW) {
            EXPECT_EQ(m.FindInt32("which", &which), B_OK);
            EXPECT_EQ(which, 1);
        }
    }
    void* bitmap = nullptr;
    EXPECT_EQ(messages[2].FindPointer("bitmap", &bitmap), B_OK);
    EXPECT_EQ(bitmap, data->frame);
    EXPECT_EQ(record->outputSize(record), BRect(0, 0, 63, 47));
    EXPECT_GT(record->nextFrameTime(record), 0);

    // The plug-in's thread goes on drawing into this bitmap, so its pixels are read under the
    // plug-in's lock.
    record->lock(record);
    BBitmap* frame = record->getFrame(record);
    ASSERT_NE(frame, nullptr);
    EXPECT_GE(clipmaker::ReadFrameNumber(frame->Bits(), 64, 48, frame->BytesPerRow()), 0);
    record->unlock(record);

    Choose(1);
    messages = Until(TC_FRAME_SIZE_CHANGED, 1);
    std::vector<BMessage> later = Until(TC_DRAW, 3);
    // Joining both batches lets the counts below cover the whole switch. TC_SOURCE_READY must not
    // come again for a second clip.
    messages.insert(messages.end(), later.begin(), later.end());
    EXPECT_EQ(CountOf(messages, TC_FRAMERATE_CHANGED), 1u);
    EXPECT_EQ(CountOf(messages, TC_SOURCE_READY), 0u);
    EXPECT_EQ(record->outputSize(record), BRect(0, 0, 31, 31));
}

TEST_F(MovieLooperPluginTest, StoppedLooperDrawsNothingAndAnnouncesAfterStart)
{
    Choose(0);
    Until(TC_DRAW, 2);
    record->stop(record);
    // Lets a frame that was under way at the stop arrive, so that Take can discard it and the
    // later count of 0 is about the stopped time only.
    snooze(100000);
    log.Take();
    Choose(1);
    snooze(300000);
    EXPECT_EQ(log.Count(), 0u);
    record->start(record);
    std::vector<BMessage> messages = Until(TC_DRAW, 1);
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0].what, (uint32)TC_FRAMERATE_CHANGED);
    EXPECT_EQ(messages[1].what, (uint32)TC_FRAME_SIZE_CHANGED);
    EXPECT_EQ(messages[2].what, (uint32)TC_DRAW);
}

} // namespace
