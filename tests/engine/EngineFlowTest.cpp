// The whole engine: pipeline, plug-in manager and source threads driven the
// way the application object drives them, with the pattern source and the
// recording mixer, filters and output.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <Bitmap.h>
#include <TCMessages.h>

#include "AddOnDirectory.h"
#include "ClipMaker.h"
#include "GraphicsPipeline.h"
#include "MessageLog.h"
#include "MovieLooper.h"
#include "PluginManager.h"
#include "SourceThread.h"
#include "VideoReader.h"
#include "addons/PatternSource.h"
#include "addons/TestLog.h"

namespace {

// Reads an output frame the way a window does, without a lock, while the
// pipeline may already be composing the next one into it: a torn picture is
// accepted there, so this race is not reported.
__attribute__((noinline)) bool output_row_is_intact(const BBitmap* frame)
{
    const auto* row = static_cast<const uint32*>(frame->Bits());
    int64 number = row[0] & 0xFF;
    int32 which = (row[0] & 0x00FF0000) != 0 ? 1 : 0;
    int32 width = frame->Bounds().IntegerWidth() + 1;
    bool intact = true;
    for (int32 x = 0; x < width; x++)
        intact = intact && row[x] == pattern_pixel(x, 0, number, which);
    return intact;
}

constexpr int32 kQuickPattern = 2;
constexpr int32 kSilentPattern = 3;

class EngineFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testlog_take();
        dir.Copy("pattern_source", "pattern");
        dir.Copy("recorder_plugins", "recorders");
        dir.Link("basepack", TC_BASEPACK_ADDON);
        for (int slot = 0; slot < 2; slot++) {
            previews[slot] = new MessageLog(slot == 0 ? "Source 1" : "Source 2");
            previews[slot]->Run();
        }
        output = new MessageLog("Default Output");
        // Checks each output frame as the window would copy it.
        output->SetHook([this](BMessage* message) {
            void* pointer = nullptr;
            if (message->what != TC_DRAW || message->FindPointer("bitmap", &pointer) != B_OK ||
                pointer == nullptr)
                return;
            auto* frame = static_cast<BBitmap*>(pointer);
            bool intact = output_row_is_intact(frame);
            (intact ? goodFrames : tornFrames)++;
            if (intact) {
                std::lock_guard<std::mutex> guard(shownLock);
                shownNumbers.push_back(static_cast<const uint32*>(frame->Bits())[0] & 0xFF);
            }
        });
        output->Run();
        application = new MessageLog("application");
        application->Run();

        int32 ids[2];
        threads[0] = new SourceThread("Source0", &ids[0]);
        threads[1] = new SourceThread("Source1", &ids[1]);
        pipeline = new GraphicsPipeline();
        pipeline->Run();
        manager = new PluginManager(ids[0], ids[1], new BMessenger(pipeline), dir.path.c_str(),
                                    application);
        manager->Run();

        BMessage attach(TC_SET_DEFAULT_OUTPUT);
        attach.AddPointer("window", output);
        pipeline->PostMessage(&attach);
        manager->PostMessage(&attach);
        threads[0]->SetOutputWindow(previews[0]);
        threads[1]->SetOutputWindow(previews[1]);
    }

    // The application's shut-down order.
    void TearDown() override
    {
        delete threads[0];
        delete threads[1];
        snooze(5000);
        if (pipeline->Lock())
            pipeline->Quit();
        snooze(5000);
        if (manager->Lock())
            manager->Quit();
        for (MessageLog* log : {previews[0], previews[1], output, application})
            log->Stop();
    }

    void Load(int32 type, int32 index, int32 which, const char* name = nullptr)
    {
        size_t before = count_of(application->Messages(), TC_PLUGIN_LOADED);
        BMessage load(TC_LOAD_PLUGIN);
        if (name == nullptr)
            name = type == TC_SOURCE_PLUGIN ? "pattern" : "recorders";
        load.AddString("name", name);
        load.AddInt32("index", index);
        load.AddInt32("which", which);
        load.AddInt32("type", type);
        if (type == TC_SOURCE_PLUGIN)
            load.AddPointer("window", previews[which != 0 ? 1 : 0]);
        manager->PostMessage(&load);
        ASSERT_TRUE(application->WaitForCount(TC_PLUGIN_LOADED, before + 1));
    }

    // As the application resolves an unload: the instance from the pipeline's slot.
    void Unload(int32 type, int32 which)
    {
        void* plugin = pipeline->InstanceAt(type, which);
        ASSERT_NE(plugin, nullptr);
        BMessage unload(TC_UNLOAD_PLUGIN);
        unload.AddInt32("type", type);
        unload.AddInt32("kill", 1);
        unload.AddPointer("plugin", plugin);
        manager->PostMessage(&unload);
        BMessage ask(TC_GET_ALL_PLUGINS);
        BMessage reply;
        ASSERT_EQ(BMessenger(manager).SendMessage(&ask, &reply), B_OK);
        EXPECT_NE(pipeline->InstanceAt(type, which), plugin);
    }

    void MoveFilter(int32 from, int32 to)
    {
        BMessage move(TC_FILTER_MOVED);
        move.AddInt32("from", from);
        move.AddInt32("to", to);
        pipeline->PostMessage(&move);
    }

    // Waits (5 s at most) until the recorders log `sequence` as consecutive
    // lines, counting only what they log from now on.
    bool WaitForFrame(const std::vector<std::string>& sequence)
    {
        testlog_take();
        std::vector<std::string> lines;
        for (int i = 0; i < 500; i++) {
            for (std::string& line : testlog_take())
                lines.push_back(std::move(line));
            if (std::search(lines.begin(), lines.end(), sequence.begin(), sequence.end()) !=
                lines.end())
                return true;
            snooze(10000);
        }
        return false;
    }

    int32 RecordedLibraries()
    {
        EXPECT_TRUE(manager->Lock());
        int32 count = manager->libraries.CountItems();
        manager->Unlock();
        return count;
    }

    size_t OutputDraws() { return count_of(output->Messages(), TC_DRAW); }

    // The pattern frame numbers (mod 256) the output showed, each once.
    std::vector<int> ShownPatternFrames()
    {
        std::lock_guard<std::mutex> guard(shownLock);
        std::vector<int> distinct;
        for (int number : shownNumbers)
            if (distinct.empty() || distinct.back() != number)
                distinct.push_back(number);
        return distinct;
    }

    AddOnDirectory dir;
    MessageLog* previews[2];
    MessageLog* output;
    MessageLog* application;
    SourceThread* threads[2];
    GraphicsPipeline* pipeline;
    PluginManager* manager;
    std::atomic<int> goodFrames{0};
    std::atomic<int> tornFrames{0};
    std::mutex shownLock;
    std::vector<int> shownNumbers;
};

TEST_F(EngineFlowTest, LoadProduceReorderUnloadAndLoadAgain)
{
    Load(TC_MIXER_PLUGIN, 0, 0);
    Load(TC_SOURCE_PLUGIN, kQuickPattern, 0);
    ASSERT_TRUE(WaitForFrame({"mix S0 null"}));
    ASSERT_TRUE(output->WaitFor([this](const std::vector<BMessage>&) { return goodFrames >= 3; }));
    EXPECT_TRUE(previews[0]->WaitForCount(TC_DRAW, 3));

    Load(TC_FILTER_PLUGIN, 1, 0);
    Load(TC_FILTER_PLUGIN, 2, 1);
    Load(TC_OUTPUT_PLUGIN, 3, 0);
    ASSERT_TRUE(WaitForFrame({"mix S0 null", "filter A", "filter B", "output"}));
    MoveFilter(0, 1);
    ASSERT_TRUE(WaitForFrame({"mix S0 null", "filter B", "filter A", "output"}));

    Load(TC_SOURCE_PLUGIN, kQuickPattern, 1);
    ASSERT_TRUE(WaitForFrame({"mix S0 S1", "filter B", "filter A", "output"}));
    Unload(TC_SOURCE_PLUGIN, 0);
    ASSERT_TRUE(WaitForFrame({"mix S1 null", "filter B", "filter A", "output"}));
    EXPECT_TRUE(previews[0]->WaitFor([](const std::vector<BMessage>& messages) {
        void* bitmap = nullptr;
        return messages.back().FindPointer("bitmap", &bitmap) == B_OK && bitmap == nullptr;
    }));

    Unload(TC_FILTER_PLUGIN, 0);
    ASSERT_TRUE(WaitForFrame({"mix S1 null", "filter A", "output"}));
    Unload(TC_FILTER_PLUGIN, 0);
    Unload(TC_OUTPUT_PLUGIN, 0);
    Unload(TC_SOURCE_PLUGIN, 1);
    size_t shown = OutputDraws();
    Unload(TC_MIXER_PLUGIN, 0);
    ASSERT_TRUE(output->WaitForCount(TC_DRAW, shown + 1)); // colour bars

    Load(TC_MIXER_PLUGIN, 0, 0);
    Load(TC_SOURCE_PLUGIN, kQuickPattern, 0);
    ASSERT_TRUE(WaitForFrame({"mix S0 null"}));
    Unload(TC_SOURCE_PLUGIN, 0);
    Unload(TC_MIXER_PLUGIN, 0);

    EXPECT_GT(goodFrames, 0);
    EXPECT_EQ(RecordedLibraries(), 0);
}

// A stopped source keeps its schedule but draws nothing: counted against its
// own frame times, not against the test's clock.
TEST_F(EngineFlowTest, StopAndStartReachTheRunningSource)
{
    threads[0]->Stop(); // no instance yet: nothing happens
    Load(TC_SOURCE_PLUGIN, kQuickPattern, 0);
    ASSERT_TRUE(previews[0]->WaitForCount(TC_DRAW, 2));
    auto* source = static_cast<tc_source_plugin*>(pipeline->InstanceAt(TC_SOURCE_PLUGIN, 0));
    ASSERT_NE(source, nullptr);
    // Waits until the source has passed `frames` more of its frame times.
    auto passFrames = [source](int frames) {
        const bigtime_t from = source->nextFrameTime(source);
        while (source->nextFrameTime(source) < from + frames * 10000)
            snooze(1000);
    };
    threads[0]->Stop();
    passFrames(1); // a frame already under way may still arrive
    BMessage probe('prob');
    BMessage reply;
    BMessenger(previews[0]).SendMessage(&probe, &reply);
    const size_t stopped = count_of(previews[0]->Messages(), TC_DRAW);
    passFrames(10);
    BMessenger(previews[0]).SendMessage(&probe, &reply);
    EXPECT_EQ(count_of(previews[0]->Messages(), TC_DRAW), stopped);
    threads[0]->Start();
    EXPECT_TRUE(previews[0]->WaitForCount(TC_DRAW, stopped + 2));
    Unload(TC_SOURCE_PLUGIN, 0);
}

TEST_F(EngineFlowTest, SourceThatNeverAnnouncesReadinessNeverReachesTheOutput)
{
    Load(TC_MIXER_PLUGIN, 0, 0);
    Load(TC_SOURCE_PLUGIN, kSilentPattern, 1);
    ASSERT_TRUE(previews[1]->WaitForCount(TC_DRAW, 5));
    EXPECT_EQ(OutputDraws(), 0u);
    Unload(TC_SOURCE_PLUGIN, 1);
    Unload(TC_MIXER_PLUGIN, 0);
}

TEST_F(EngineFlowTest, ShutDownWithSourcesStillRunning)
{
    Load(TC_MIXER_PLUGIN, 0, 0);
    Load(TC_SOURCE_PLUGIN, kQuickPattern, 0);
    Load(TC_SOURCE_PLUGIN, kQuickPattern, 1);
    ASSERT_TRUE(WaitForFrame({"mix S0 S1"}));
    // TearDown ends both threads inside their run loops; the instances are
    // then finished here so that the test leaves nothing behind.
    void* sources[2] = {pipeline->InstanceAt(TC_SOURCE_PLUGIN, 0),
                        pipeline->InstanceAt(TC_SOURCE_PLUGIN, 1)};
    delete threads[0];
    delete threads[1];
    threads[0] = threads[1] = nullptr;
    for (void* source : sources) {
        EXPECT_NE(source, nullptr);
        Unload(TC_SOURCE_PLUGIN, source == sources[0] ? 0 : 1);
    }
    Unload(TC_MIXER_PLUGIN, 0);
}

// A movie source whose decode does not end, as a slow clip's may take
// seconds, beside a pattern source: the pattern's frames go on reaching the
// output, every one of them, in order, while the movie shows its last frame.
TEST_F(EngineFlowTest, SlowSourceStallsNeitherTheOtherSourceNorTheOutput)
{
    std::string clips = clipmaker::MakeTempDir("tc-slow-source-");
    std::string path, error;
    ASSERT_TRUE(clipmaker::MakeClip(clips, {"slow", "mkv", {"-c:v", "ffv1"}, 64, 48, 20, 50, 1},
                                    &path, &error))
        << error;
    // A pattern frame lasts five of the output's ticks, which follow the movie.
    setenv("TC_PATTERN_PERIOD_US", "100000", 1);
    Load(TC_MIXER_PLUGIN, 0, 0);
    Load(TC_SOURCE_PLUGIN, 1, 0);
    unsetenv("TC_PATTERN_PERIOD_US");
    Load(TC_SOURCE_PLUGIN, 0, 1, "basepack");
    auto* looper = static_cast<tc_source_plugin*>(pipeline->InstanceAt(TC_SOURCE_PLUGIN, 1));
    ASSERT_NE(looper, nullptr);
    auto* movie = static_cast<movie_looper_private*>(looper->data);
    entry_ref ref(clips.c_str(), "slow.mkv");
    ASSERT_EQ(movie->reader->LoadFile(&ref), B_OK);
    // As the settings view chooses a clip.
    movie->reader->fLock.Lock();
    movie->frame_lock.Lock();
    EXPECT_EQ(movie->reader->LoadClipForPlaying(0, &movie->frame, false), B_OK);
    movie->frame_lock.Unlock();
    movie->reader->fLock.Unlock();
    ASSERT_TRUE(previews[1]->WaitForCount(TC_DRAW, 3));
    ASSERT_TRUE(output->WaitFor([this](const std::vector<BMessage>&) { return goodFrames >= 3; }));

    // The movie's next decode waits for the test.
    movie->reader->fLock.Lock();
    while (movie->reader->fLock.CountLockRequests() < 2)
        snooze(1000);
    size_t before = ShownPatternFrames().size();
    constexpr size_t kFrames = 15;
    bool reached = false;
    for (int wait = 0; wait < 4 && !reached; wait++)
        reached = output->WaitFor(
            [&](const std::vector<BMessage>&) { return ShownPatternFrames().size() >= before + kFrames; });
    movie->reader->fLock.Unlock();
    ASSERT_TRUE(reached);
    std::vector<int> shown = ShownPatternFrames();
    for (size_t i = before; i < shown.size(); i++)
        EXPECT_EQ(shown[i], (shown[i - 1] + 1) % 256) << "output frame " << i;

    Unload(TC_SOURCE_PLUGIN, 1);
    Unload(TC_SOURCE_PLUGIN, 0);
    Unload(TC_MIXER_PLUGIN, 0);
    clipmaker::RemoveTree(clips);
}

} // namespace

extern "C" const char* __tsan_default_suppressions()
{
    return "race:output_row_is_intact\n";
}
