/*
 * Drives a GraphicsPipeline with fake source, mixer, filter and output plugins and checks the
 * timing, the order of plugin calls and the slot bookkeeping that result. The fakes write to one
 * shared call log, and time is a global that a test, or the fake mixer's pretended work, advances,
 * so intervals and deadlines can be compared exactly. To get a frame, a test installs and
 * announces its plugins, spends one tick on resynchronising, moves the clock to the pipeline's
 * deadline and ticks again. The fixture handles pipeline messages synchronously on the test
 * thread, while its window runs in a thread of its own. The last test runs a real pipeline looper
 * and talks to it through a messenger.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <Bitmap.h>
#include <MessageRunner.h>
#include <TCMessages.h>

#include "GraphicsPipeline.h"
#include "MessageLog.h"

namespace {

// The pipeline's clock in these tests: only the test moves it.
bigtime_t gNow = 0;
bigtime_t test_clock() { return gNow; }

// Shared by the fakes, so one vector shows how calls to different plugins interleave. Tests clear
// it after setup, because installing and announcing can log calls such as nextFrameTime.
std::vector<std::string> gCalls;
std::map<const BBitmap*, std::string> gFrameNames;

// Turns a bitmap pointer into a stable label for the call log: "null" for no frame, "F0" or "F1"
// for a fake source's own bitmap, and "?" for a bitmap that no fake registered.
std::string frame_name(const BBitmap* frame)
{
    if (frame == nullptr)
        return "null";
    auto found = gFrameNames.find(frame);
    return found != gFrameNames.end() ? found->second : "?";
}

// A source plugin whose callbacks log their name and slot. The record's data field points back at
// this object, so the fake must stay at one address: a copy's record would still lead to the
// original.
struct FakeSource {
    explicit FakeSource(int slot, BRect bounds = BRect(0, 0, 63, 47))
        : slot(slot), size(bounds)
    {
        frame = new BBitmap(bounds, B_RGB32);
        gFrameNames[frame] = "F" + std::to_string(slot);
        // The initialiser is positional, so null entries hold the places of callbacks these tests
        // leave out. A field added to or moved in tc_source_plugin has to be matched here.
        record = {nullptr, nullptr, nullptr, nullptr, nullptr, lock,         unlock,
                  nullptr, getFrame, outputSize, nextFrameTime, this};
    }
    ~FakeSource()
    {
        // The name goes before the bitmap does; otherwise a later bitmap allocated at the same
        // address would be logged under this source's name.
        gFrameNames.erase(frame);
        delete frame;
    }

    static FakeSource* of(tc_source_plugin* self) { return static_cast<FakeSource*>(self->data); }
    static void lock(tc_source_plugin* self) { gCalls.push_back("lock" + std::to_string(of(self)->slot)); }
    static void unlock(tc_source_plugin* self) { gCalls.push_back("unlock" + std::to_string(of(self)->slot)); }
    static BBitmap* getFrame(tc_source_plugin* self)
    {
        gCalls.push_back("getFrame" + std::to_string(of(self)->slot));
        // The call is logged even when there is no frame, so a test can tell a source that was
        // asked and had nothing from one that was not asked.
        return of(self)->hasFrame ? of(self)->frame : nullptr;
    }
    static BRect outputSize(tc_source_plugin* self) { return of(self)->size; }
    static bigtime_t nextFrameTime(tc_source_plugin* self)
    {
        gCalls.push_back("nextFrameTime" + std::to_string(of(self)->slot));
        return of(self)->next;
    }

    tc_source_plugin record;
    int slot;
    BRect size;
    BBitmap* frame;
    bool hasFrame = true;
    // Absolute time on the test clock at which the next frame is due. Left at 0, it lies far in
    // the past, since the fixture starts the clock at 1000000000.
    bigtime_t next = 0;
};

// A mixer plugin that records what it was given instead of drawing. Besides the shared log it
// keeps the last output bitmap and the rectangle pairs it was asked about, so size negotiation can
// be checked apart from frame calls.
struct FakeMixer {
    FakeMixer() { record = {mix, nullptr, getOutputSize, nullptr, this}; }

    static FakeMixer* of(tc_mixer_plugin* self) { return static_cast<FakeMixer*>(self->data); }
    static void mix(tc_mixer_plugin* self, BBitmap* first, BBitmap* second, BBitmap* output)
    {
        gCalls.push_back("mix " + frame_name(first) + " " + frame_name(second));
        of(self)->lastOutput = output;
        // Advancing the clock inside the callback makes the mix appear to take workUs, which is
        // how a test produces a slow frame without waiting.
        gNow += of(self)->workUs;
    }
    static BRect getOutputSize(tc_mixer_plugin* self, BRect first, BRect second)
    {
        of(self)->asked.push_back({first, second});
        // Three behaviours: a valid answer is returned as it is; an invalid one is returned only
        // with answerInvalid set; otherwise the first valid input rectangle decides. BRect(0, 0,
        // -1, -1) is invalid because its right edge lies left of its left edge.
        if (of(self)->answer.IsValid() || of(self)->answerInvalid)
            return of(self)->answer;
        return first.IsValid() ? first : second;
    }

    tc_mixer_plugin record;
    BRect answer = BRect(0, 0, 63, 47);
    bool answerInvalid = false;
    bigtime_t workUs = 0;
    BBitmap* lastOutput = nullptr;
    std::vector<std::pair<BRect, BRect>> asked;
};

struct FakeFilter {
    // Only the pointer to the tag is kept, so the string must outlive the filter; the tests pass
    // literals.
    explicit FakeFilter(const char* tag) : tag(tag) { record = {filter, nullptr, nullptr, this}; }
    static void filter(tc_filter_plugin* self, BBitmap*)
    {
        gCalls.push_back(std::string("filter ") + static_cast<FakeFilter*>(self->data)->tag);
    }
    tc_filter_plugin record;
    const char* tag;
};

struct FakeOutput {
    FakeOutput() { record = {output, nullptr, nullptr, this}; }
    static void output(tc_output_plugin*, BBitmap*) { gCalls.push_back("output"); }
    tc_output_plugin record;
};

// Owns one pipeline and one window per test. The pipeline's looper is not run, so once Deliver or
// Tick returns, its handler has finished and the pipeline's fields can be read directly without a
// lock. The window does run, so what it has received must be waited for.
class GraphicsPipelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A large start value leaves room for times before now, such as gNow - 5000, to remain
        // positive.
        gNow = 1000000000;
        gCalls.clear();
        // Not run: the test thread delivers every message itself, so real
        // timer ticks wait unhandled in the queue and decide nothing.
        pipeline = new GraphicsPipeline(test_clock);
        // With no message loop to dispatch it, the message that creates the frame timer has to be
        // handed over here; TimerInterval relies on that timer.
        Deliver(BMessage(TC_INIT_TIMER));
        window = new MessageLog("default output");
        window->Run();
    }

    void TearDown() override
    {
        // The pipeline goes before the window, because it may still hold a messenger to it. Quit
        // needs the looper locked and also deletes it, so there is no delete here.
        if (pipeline->Lock())
            pipeline->Quit();
        window->Stop();
    }

    void Deliver(BMessage message) { pipeline->MessageReceived(&message); }

    // Builds a message from int32 fields and at most one pointer. The pointer field is added
    // whenever a name is given, so a null pointer can be sent on purpose, which differs from
    // leaving the field out.
    void Deliver(uint32 what, std::initializer_list<std::pair<const char*, int32>> ints,
                 const char* pointerName = nullptr, const void* pointer = nullptr)
    {
        BMessage message(what);
        for (const auto& [name, value] : ints)
            message.AddInt32(name, value);
        if (pointerName != nullptr)
            message.AddPointer(pointerName, pointer);
        pipeline->MessageReceived(&message);
    }

    void Tick() { Deliver(BMessage(TC_GENERATE_FRAME)); }

    // Reads the interval back from the live BMessageRunner rather than from the pipeline's own
    // fields, so it shows what the timer was really set to. Without a timer the expectation fails
    // and -1 is returned.
    bigtime_t TimerInterval()
    {
        bigtime_t interval = -1;
        int32 count = 0;
        EXPECT_NE(pipeline->frameTimer, nullptr);
        if (pipeline->frameTimer != nullptr)
            pipeline->frameTimer->GetInfo(&interval, &count);
        return interval;
    }

    void Install(FakeSource& source) { Deliver(TC_SOURCE_CHANGED, {{"which", source.slot}}, "plugin", &source.record); }
    void Install(FakeMixer& mixer) { Deliver(TC_MIXER_CHANGED, {{"which", -1}}, "plugin", &mixer.record); }
    void Install(FakeFilter& filter, int32 which) { Deliver(TC_FILTER_ADDED, {{"which", which}}, "plugin", &filter.record); }
    void Install(FakeOutput& output) { Deliver(TC_OUTPUT_CHANGED, {{"which", -1}}, "plugin", &output.record); }
    // Sends what a source reports when it starts, in a useful order: the period first, so that it
    // is known when the ready message starts synchronisation, then the size, then readiness.
    // "framerate" carries a period in microseconds, here 40000, not frames per second.
    void Announce(FakeSource& source)
    {
        BMessage rate(TC_FRAMERATE_CHANGED);
        rate.AddInt64("framerate", 40000);
        rate.AddInt32("which", source.slot);
        Deliver(rate);
        Deliver(TC_FRAME_SIZE_CHANGED, {{"which", source.slot}});
        Deliver(TC_SOURCE_READY, {{"which", source.slot}});
    }
    void AttachWindow(BLooper* target) { Deliver(TC_SET_DEFAULT_OUTPUT, {}, "window", target); }

    // Brings the pipeline to the state where the next punctual tick makes a frame.
    void Prepare(FakeMixer& mixer, std::initializer_list<FakeSource*> ready)
    {
        Install(mixer);
        for (FakeSource* source : ready)
            Install(*source);
        for (FakeSource* source : ready)
            Announce(*source);
        // A source becoming ready leaves the pipeline waiting to resynchronise, and the next tick
        // is used up by that without a frame. It also sets the deadline that the following line
        // reads.
        Tick(); // the resync tick
        gNow = pipeline->deadline;
        gCalls.clear();
    }

    GraphicsPipeline* pipeline;
    MessageLog* window;
};

// Exactly half a millisecond goes down and anything above it goes up: 41500 gives 41000 but 41501
// gives 42000. That equals adding 499 and truncating to whole milliseconds.
TEST(GraphicsPipelineRounding, WholeMillisecondsWithHalfRoundingDown)
{
    const std::pair<bigtime_t, bigtime_t> cases[] = {
        {33366, 33000}, {41708, 42000}, {41500, 41000}, {41501, 42000}, {36400, 36000},
        {36600, 37000}, {500, 0}, {501, 1000}, {1000000, 1000000}, {0, 0},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(GraphicsPipeline::RoundToMs(in), out) << in;
}

TEST_F(GraphicsPipelineTest, StartsIdleAtOneTickPerSecond)
{
    EXPECT_EQ(pipeline->frameDuration, 1000000);
    EXPECT_EQ(TimerInterval(), 1000000);
    EXPECT_EQ(pipeline->outputBitmap, nullptr);
    EXPECT_FALSE(pipeline->outputRect.IsValid());
}

TEST_F(GraphicsPipelineTest, FramerateShortensTheDurationOnly)
{
    const struct {
        bigtime_t framerate;
        bigtime_t duration;
    } cases[] = {{33366, 33000}, {41708, 42000}, {41500, 41000}, {41501, 42000}};
    for (const auto& c : cases) {
        // The duration can only shrink on a rate change, so it is put back to the idle second
        // before each case; otherwise 42000 would not replace the 33000 left by the first one.
        pipeline->frameDuration = 1000000;
        pipeline->HandleFramerateChange(0, c.framerate);
        EXPECT_EQ(pipeline->frameDuration, c.duration) << c.framerate;
        EXPECT_EQ(TimerInterval(), c.duration) << c.framerate;
    }

    pipeline->frameDuration = 1000000;
    pipeline->HandleFramerateChange(0, 33366);
    // 66733 would round to 67000, which is longer than the current 33000, so the duration stays.
    // The period is still stored for its slot, unrounded, for choosing between sources later.
    pipeline->HandleFramerateChange(1, 66733);
    EXPECT_EQ(pipeline->frameDuration, 33000);
    EXPECT_EQ(pipeline->sourceDuration[0], 33366);
    EXPECT_EQ(pipeline->sourceDuration[1], 66733);
}

// The timer interval is the chosen source's next frame time plus 1000, less the current time:
// 20000 + 1000 = 21000 for slot 0 and 30000 + 1000 = 31000 for slot 1. The source with the shorter
// period is chosen.
TEST_F(GraphicsPipelineTest, SyncAimsOneMillisecondAfterTheChosenSource)
{
    FakeSource first(0);
    FakeSource second(1);
    first.next = gNow + 20000;
    second.next = gNow + 30000;
    Install(first);
    Install(second);

    const struct {
        bigtime_t period0, period1;
        const char* chosen;
        bigtime_t interval;
    } cases[] = {
        {40000, 40000, "nextFrameTime1", 31000}, // ties go to source 1
        {33366, 40000, "nextFrameTime0", 21000},
        {40000, 33366, "nextFrameTime1", 31000},
        {0, 40000, "nextFrameTime0", 21000}, // no period reported yet counts as 0
    };
    for (const auto& c : cases) {
        pipeline->sourceDuration[0] = c.period0;
        pipeline->sourceDuration[1] = c.period1;
        pipeline->resync = false;
        gCalls.clear();
        pipeline->SyncWithSource();
        // The exact match also proves that the source not chosen is not asked for its time.
        EXPECT_EQ(gCalls, std::vector<std::string>{c.chosen});
        EXPECT_EQ(TimerInterval(), c.interval);
        EXPECT_TRUE(pipeline->resync);
    }
}

TEST_F(GraphicsPipelineTest, SyncFloorsAnIntervalThatIsDueOrUnknown)
{
    FakeSource source(0);
    Install(source);
    // The added millisecond decides these cases: gNow - 1000 leaves an interval of 0 and gNow -
    // 999 leaves 1, while the earlier times leave a negative one. All of them are raised to the
    // minimum.
    for (bigtime_t next : {bigtime_t(0), gNow - 5000, gNow - 1000, gNow - 999}) {
        source.next = next;
        pipeline->SyncWithSource();
        EXPECT_EQ(TimerInterval(), GraphicsPipeline::kMinTimerIntervalUs) << next;
    }
}

TEST_F(GraphicsPipelineTest, SyncWithoutSourcesChangesNothing)
{
    pipeline->SyncWithSource();
    EXPECT_FALSE(pipeline->resync);
    EXPECT_EQ(TimerInterval(), 1000000);
}

// The shortened interval is meant for one tick only. That tick puts the 40000 interval back and
// counts the next deadline from its own time, so later ticks keep the phase found by the
// synchronisation.
TEST_F(GraphicsPipelineTest, ResyncTickRestoresTheIntervalAndMakesNoFrame)
{
    FakeMixer mixer;
    FakeSource source(0);
    source.next = gNow + 10000;
    Install(mixer);
    Install(source);
    Announce(source);
    EXPECT_TRUE(pipeline->resync);
    EXPECT_EQ(TimerInterval(), 11000);

    gCalls.clear();
    gNow += 11000;
    Tick();
    EXPECT_FALSE(pipeline->resync);
    EXPECT_EQ(pipeline->deadline, gNow + 40000);
    EXPECT_EQ(TimerInterval(), 40000);
    // Not even a lock is logged: the resync tick returns without touching a source.
    EXPECT_TRUE(gCalls.empty());
}

// Both sources are locked before either frame is fetched and stay locked until the mix is done,
// since the mixer reads their bitmaps. Filters and the output plugin work after the unlock, when
// only the pipeline's own bitmap is needed.
TEST_F(GraphicsPipelineTest, MixesReadySourcesInLockOrder)
{
    FakeMixer mixer;
    FakeSource first(0);
    FakeSource second(1);
    FakeFilter a("A");
    FakeFilter b("B");
    FakeOutput output;
    Install(a, 0);
    Install(b, 1);
    Install(output);
    Prepare(mixer, {&first, &second});

    Tick();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"lock0", "lock1", "getFrame0", "getFrame1",
                                                 "mix F0 F1", "unlock0", "unlock1", "filter A",
                                                 "filter B", "output"}));
    EXPECT_EQ(mixer.lastOutput, pipeline->outputBitmap);
}

// A lone source in slot 1 is passed as the mixer's first input, with null as the second, so a
// mixer need not handle an empty first input merely because slot 0 is unused.
TEST_F(GraphicsPipelineTest, OneReadySourceGoesFirstWhicheverSlot)
{
    for (int slot : {0, 1}) {
        FakeMixer mixer;
        FakeSource source(slot);
        Prepare(mixer, {&source});
        Tick();
        std::string s = std::to_string(slot);
        EXPECT_EQ(gCalls, (std::vector<std::string>{"lock" + s, "getFrame" + s,
                                                     "mix F" + s + " null", "unlock" + s}));
        // The fake dies at the end of this pass, so the pipeline must drop its record first; it
        // also empties the slot for the next pass.
        Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_SOURCE_PLUGIN}}, "plugin", &source.record);
    }
}

TEST_F(GraphicsPipelineTest, NullFramesArePassedThrough)
{
    FakeMixer mixer;
    FakeSource first(0);
    FakeSource second(1);
    first.hasFrame = false;
    Prepare(mixer, {&first, &second});
    Tick();
    // Entry 4 follows two locks and two getFrame calls. A ready source without a frame keeps its
    // place as null; the other is not moved up as it would be if this source were absent.
    EXPECT_EQ(gCalls[4], "mix null F1");
}

// A tick up to and including 5000 microseconds late still makes a frame, and 5001 is skipped. An
// early tick is served too. Served or skipped, the next deadline counts from the actual tick time,
// so lateness does not add up.
TEST_F(GraphicsPipelineTest, LateTickRule)
{
    const struct {
        bigtime_t lateUs;
        bool served;
    } cases[] = {{-2000, true}, {0, true}, {5000, true}, {5001, false}, {20000, false}};
    for (const auto& c : cases) {
        FakeMixer mixer;
        FakeSource source(0);
        Prepare(mixer, {&source});
        gNow = pipeline->deadline + c.lateUs;
        Tick();
        EXPECT_EQ(!gCalls.empty(), c.served) << c.lateUs;
        EXPECT_EQ(pipeline->deadline, gNow + pipeline->frameDuration) << c.lateUs;
        Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_SOURCE_PLUGIN}}, "plugin", &source.record);
    }
}

// Work longer than the current duration sets a new one: the work rounded to a millisecond plus one
// more. 35400 becomes 35000 + 1000 = 36000 and 35600 becomes 36000 + 1000 = 37000. Work of exactly
// 33000 still fits and changes nothing.
TEST_F(GraphicsPipelineTest, SlowFrameLengthensTheDuration)
{
    const struct {
        bigtime_t workUs;
        bigtime_t duration;
    } cases[] = {{35400, 36000}, {35600, 37000}, {33000, 33000}, {1000, 33000}};
    for (const auto& c : cases) {
        FakeMixer mixer;
        FakeSource source(0);
        Prepare(mixer, {&source});
        // Set after Prepare, because the previous case may have lengthened the duration and the
        // 40000 that Prepare announces would not bring it down to 33000.
        pipeline->SetFrameDuration(33000);
        mixer.workUs = c.workUs;
        bigtime_t start = gNow;
        Tick();
        EXPECT_EQ(pipeline->frameDuration, c.duration) << c.workUs;
        EXPECT_EQ(TimerInterval(), c.duration) << c.workUs;
        // The deadline is measured from the start of the tick, not from the end of the mix, so the
        // work is already counted within the duration.
        EXPECT_EQ(pipeline->deadline, start + c.duration) << c.workUs;
        Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_SOURCE_PLUGIN}}, "plugin", &source.record);
    }
}

TEST_F(GraphicsPipelineTest, NoFrameWithoutMixerReadySourceOrBitmap)
{
    AttachWindow(window);
    FakeMixer mixer;
    FakeSource source(0);

    Install(source);
    Announce(source); // ready, but no mixer
    gCalls.clear();
    // The first tick only completes the resync, which would hide a missing mixer; the second one,
    // exactly on the deadline, is the real check.
    Tick();
    gNow = pipeline->deadline;
    Tick();
    EXPECT_TRUE(gCalls.empty());

    Install(mixer);
    Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_SOURCE_PLUGIN}}, "plugin", &source.record);
    Install(source); // a mixer and a bitmap, but no ready source
    gNow = pipeline->deadline;
    Tick();
    EXPECT_TRUE(gCalls.empty());

    BMessage probe('prob');
    BMessage answer;
    // A synchronous send returns after the window has answered, so draws queued before the probe
    // have been handled by then and a zero count is not merely an early look.
    BMessenger(window).SendMessage(&probe, &answer);
    EXPECT_EQ(count_of(window->Messages(), TC_DRAW), 0u);
}

TEST_F(GraphicsPipelineTest, SendsEachFrameToTheDefaultOutput)
{
    FakeMixer mixer;
    FakeSource source(0);
    AttachWindow(window);
    Prepare(mixer, {&source});
    Tick();
    gNow = pipeline->deadline;
    Tick();
    ASSERT_TRUE(window->WaitForCount(TC_DRAW, 2));
    // Every message in the window's log has to carry the bitmap, and both frames use the same one:
    // it is redrawn, not allocated for each frame.
    for (const BMessage& draw : window->Messages()) {
        void* bitmap = nullptr;
        ASSERT_EQ(draw.FindPointer("bitmap", &bitmap), B_OK);
        EXPECT_EQ(bitmap, pipeline->outputBitmap);
    }

    Deliver(BMessage(TC_UNSET_DEFAULT_OUTPUT));
    EXPECT_EQ(pipeline->outputMessenger, nullptr);
    gNow = pipeline->deadline;
    gCalls.clear();
    Tick();
    EXPECT_FALSE(gCalls.empty()); // still composed, only not shown
}

TEST_F(GraphicsPipelineTest, InvalidWindowLeavesNoMessenger)
{
    // A "window" field holding null and a message without that field both leave the pipeline
    // without a messenger.
    AttachWindow(nullptr);
    EXPECT_EQ(pipeline->outputMessenger, nullptr);
    Deliver(BMessage(TC_SET_DEFAULT_OUTPUT)); // no "window": ignored
    EXPECT_EQ(pipeline->outputMessenger, nullptr);
}

TEST_F(GraphicsPipelineTest, AWindowThatQuitBeforeItsAttachmentIsReadIsLeftAlone)
{
    // The application names the window by pointer and by a messenger made
    // while it existed; the program may quit before the pipeline reads it.
    auto* gone = new MessageLog("quit early");
    gone->Run();
    BMessage attach(TC_SET_DEFAULT_OUTPUT);
    attach.AddPointer("window", gone);
    attach.AddMessenger("messenger", BMessenger(gone));
    gone->Stop();
    Deliver(attach);
    // The raw pointer is still non-null here; only the messenger can tell that its looper is gone,
    // so it decides whether to attach.
    EXPECT_EQ(pipeline->outputMessenger, nullptr);

    BMessage live(TC_SET_DEFAULT_OUTPUT);
    live.AddPointer("window", window);
    live.AddMessenger("messenger", BMessenger(window));
    Deliver(live);
    ASSERT_NE(pipeline->outputMessenger, nullptr);
    EXPECT_TRUE(pipeline->outputMessenger->IsValid());
}

TEST_F(GraphicsPipelineTest, OutputSizeFollowsTheMixer)
{
    FakeMixer mixer;
    FakeSource source(1, BRect(0, 0, 319, 239));
    Install(mixer);
    EXPECT_TRUE(mixer.asked.empty()); // neither source rectangle is known yet
    Install(source);
    mixer.answer = BRect(0, 0, 319, 239);
    Deliver(TC_FRAME_SIZE_CHANGED, {{"which", 1}});
    // One question in all: installing the source did not ask the mixer, its size message did. The
    // empty slot 0 is reported as an invalid rectangle.
    ASSERT_EQ(mixer.asked.size(), 1u);
    EXPECT_FALSE(mixer.asked[0].first.IsValid());
    EXPECT_EQ(mixer.asked[0].second, BRect(0, 0, 319, 239));
    BBitmap* bitmap = pipeline->outputBitmap;
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 319, 239));
    EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);

    Deliver(TC_FRAME_SIZE_CHANGED, {{"which", 1}});
    // An unchanged size keeps the same bitmap object; it is replaced only when the mixer's answer
    // differs.
    EXPECT_EQ(pipeline->outputBitmap, bitmap);

    mixer.answer = BRect(0, 0, 159, 119);
    Deliver(TC_FRAME_SIZE_CHANGED, {{"which", 1}});
    ASSERT_NE(pipeline->outputBitmap, nullptr);
    EXPECT_EQ(pipeline->outputBitmap->Bounds(), BRect(0, 0, 159, 119));
    EXPECT_EQ(pipeline->outputRect, BRect(0, 0, 159, 119));
}

TEST_F(GraphicsPipelineTest, NoBitmapForAnImpossibleRectangleMeansNoFrames)
{
    FakeMixer mixer;
    FakeSource source(0);
    Prepare(mixer, {&source});
    mixer.answer = BRect(0, 0, -1, -1);
    mixer.answerInvalid = true;
    Deliver(TC_FRAME_SIZE_CHANGED, {{"which", 0}});
    EXPECT_EQ(pipeline->outputBitmap, nullptr);
    // The clock still stands on the deadline and the source is still ready, so the missing bitmap
    // is the only thing that stops this frame.
    Tick();
    EXPECT_TRUE(gCalls.empty());

    mixer.answer = BRect(0, 0, 63, 47);
    mixer.answerInvalid = false;
    Deliver(TC_FRAME_SIZE_CHANGED, {{"which", 0}});
    ASSERT_NE(pipeline->outputBitmap, nullptr);
    gNow = pipeline->deadline;
    Tick();
    EXPECT_FALSE(gCalls.empty());
}

TEST_F(GraphicsPipelineTest, SizeAndReadinessOfAnEmptySlotAreIgnored)
{
    FakeMixer mixer;
    Install(mixer);
    Deliver(TC_FRAME_SIZE_CHANGED, {{"which", 0}});
    Deliver(TC_SOURCE_READY, {{"which", 1}});
    EXPECT_TRUE(mixer.asked.empty());
    EXPECT_FALSE(pipeline->sourceReady[1]);
    EXPECT_FALSE(pipeline->resync);
}

TEST_F(GraphicsPipelineTest, FilterChainInsertMoveAndRemove)
{
    FakeFilter a("A"), b("B"), c("C"), d("D");
    Install(a, 0);
    Install(b, 0);  // inserted before A
    Install(c, 7);  // past the end: appended as the third
    Install(d, -1); // negative: appended
    auto order = [&] {
        std::string text;
        for (int32 i = 0; i < pipeline->filters.CountItems(); i++)
            text += static_cast<FakeFilter*>(
                        static_cast<tc_filter_plugin*>(pipeline->filters.ItemAt(i))->data)->tag;
        return text;
    };
    // Built step by step: A, then BA, then BAC as 7 is past the end, then BACD as -1 appends.
    EXPECT_EQ(order(), "BACD");

    // Moves build on each other. The target is the index after removal: moving 0 to 3 takes B out
    // of BACD, leaving ACD, and puts it back at 3 for ACDB. With four filters, an index outside 0
    // to 3 leaves the order alone, as does moving a filter onto itself.
    const struct {
        int32 from, to;
        const char* after;
    } moves[] = {{0, 3, "ACDB"}, {3, 0, "BACD"}, {1, 2, "BCAD"}, {-1, 0, "BCAD"},
                 {0, 4, "BCAD"}, {4, 0, "BCAD"}, {2, 2, "BCAD"}};
    for (const auto& m : moves) {
        Deliver(TC_FILTER_MOVED, {{"from", m.from}, {"to", m.to}});
        EXPECT_EQ(order(), m.after) << m.from << "->" << m.to;
    }

    Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_FILTER_PLUGIN}}, "plugin", &a.record);
    EXPECT_EQ(order(), "BCD");
    // A second unload of the same filter finds nothing to remove and must not disturb its
    // neighbours.
    Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_FILTER_PLUGIN}}, "plugin", &a.record);
    EXPECT_EQ(order(), "BCD");
}

TEST_F(GraphicsPipelineTest, UnloadEachKind)
{
    FakeMixer mixer;
    FakeSource first(0), second(1);
    FakeOutput output;
    Install(output);
    Prepare(mixer, {&first, &second});
    pipeline->SetFrameDuration(40000);

    Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_SOURCE_PLUGIN}}, "plugin", &first.record);
    EXPECT_EQ(pipeline->sources[0], nullptr);
    EXPECT_FALSE(pipeline->sourceReady[0]);
    EXPECT_FALSE(pipeline->sourceRect[0].IsValid());
    EXPECT_EQ(pipeline->sources[1], &second.record);
    EXPECT_EQ(TimerInterval(), 40000); // slot 1 is still ready

    Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_SOURCE_PLUGIN}}, "plugin", &second.record);
    // With no ready source left, only the timer falls back to one second. The frame duration, the
    // slot's period and the bitmap are kept.
    EXPECT_EQ(TimerInterval(), 1000000);
    EXPECT_EQ(pipeline->frameDuration, 40000);
    EXPECT_EQ(pipeline->sourceDuration[1], 40000);
    EXPECT_NE(pipeline->outputBitmap, nullptr);

    Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_OUTPUT_PLUGIN}}, "plugin", &output.record);
    EXPECT_EQ(pipeline->output, nullptr);
    Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_MIXER_PLUGIN}}, "plugin", &mixer.record);
    EXPECT_EQ(pipeline->mixer, nullptr);
}

// When a source goes, the one that is left decides the output size, as if its
// size had just changed; the last one leaving keeps the bitmap.
TEST_F(GraphicsPipelineTest, RemovingASourceDecidesTheOutputSizeAgain)
{
    FakeMixer mixer;
    // With answerInvalid left false, the fake falls back to the first valid input, so the output
    // size shows which sources the pipeline passed in.
    mixer.answer = BRect(0, 0, -1, -1); // follow the first valid input
    FakeSource large(0, BRect(0, 0, 639, 479));
    FakeSource small(1, BRect(0, 0, 159, 119));
    Prepare(mixer, {&large, &small});
    ASSERT_NE(pipeline->outputBitmap, nullptr);
    EXPECT_EQ(pipeline->outputBitmap->Bounds(), BRect(0, 0, 639, 479));

    Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_SOURCE_PLUGIN}}, "plugin", &large.record);
    ASSERT_FALSE(mixer.asked.empty());
    EXPECT_FALSE(mixer.asked.back().first.IsValid());
    EXPECT_EQ(mixer.asked.back().second, BRect(0, 0, 159, 119));
    ASSERT_NE(pipeline->outputBitmap, nullptr);
    EXPECT_EQ(pipeline->outputBitmap->Bounds(), BRect(0, 0, 159, 119));

    gNow = pipeline->deadline;
    Tick();
    EXPECT_EQ(mixer.lastOutput, pipeline->outputBitmap);

    const size_t asked = mixer.asked.size();
    Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_SOURCE_PLUGIN}}, "plugin", &small.record);
    // With no source rectangle left there is nothing to ask the mixer about, so neither the
    // question nor a new bitmap follows.
    EXPECT_EQ(mixer.asked.size(), asked);
    ASSERT_NE(pipeline->outputBitmap, nullptr);
    EXPECT_EQ(pipeline->outputBitmap->Bounds(), BRect(0, 0, 159, 119));
}

TEST_F(GraphicsPipelineTest, MixerUnloadIdlesAndReinstallRestores)
{
    FakeMixer mixer;
    FakeSource source(0);
    Prepare(mixer, {&source});
    EXPECT_EQ(TimerInterval(), 40000);
    Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_MIXER_PLUGIN}}, "plugin", &mixer.record);
    EXPECT_EQ(TimerInterval(), 1000000);
    // The source stayed ready while the mixer was away, so installing one is enough to return from
    // the idle second to 40000, without a new ready message.
    Install(mixer);
    EXPECT_EQ(TimerInterval(), 40000);
}

// Unloading goes by instance, not by kind: the pointer must equal the installed record. A late
// request for an old mixer, or one with a null pointer, therefore cannot empty a slot that has
// since been filled again.
TEST_F(GraphicsPipelineTest, StaleUnloadLeavesANewerInstanceAlone)
{
    FakeMixer installed, stale;
    FakeOutput output, staleOutput;
    Install(installed);
    Install(output);
    Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_MIXER_PLUGIN}}, "plugin", &stale.record);
    Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_OUTPUT_PLUGIN}}, "plugin", &staleOutput.record);
    Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_MIXER_PLUGIN}}, "plugin", nullptr);
    EXPECT_EQ(pipeline->mixer, &installed.record);
    EXPECT_EQ(pipeline->output, &output.record);
}

TEST_F(GraphicsPipelineTest, InstanceAtResolvesSlots)
{
    FakeMixer mixer;
    FakeSource first(0), second(1);
    FakeFilter a("A"), b("B");
    FakeOutput output;
    Install(mixer);
    Install(first);
    Install(second);
    Install(a, 0);
    Install(b, 1);
    Install(output);
    const struct {
        int32 type, which;
        const void* instance;
    } cases[] = {
        {TC_SOURCE_PLUGIN, 0, &first.record}, {TC_SOURCE_PLUGIN, 1, &second.record},
        {TC_SOURCE_PLUGIN, 5, &second.record}, {TC_MIXER_PLUGIN, 0, &mixer.record},
        {TC_FILTER_PLUGIN, 1, &b.record},     {TC_FILTER_PLUGIN, 2, nullptr},
        {TC_FILTER_PLUGIN, -1, nullptr},      {TC_OUTPUT_PLUGIN, 0, &output.record},
        {7, 0, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pipeline->InstanceAt(c.type, c.which), c.instance) << c.type << "/" << c.which;
}

// Each unload request resolves to one instance, once: the instance claimed
// by the first is not found by the second, which gets the next row's filter,
// or nothing for a slot. Filter rows (for settings and moves too) count only
// the filters not yet on their way out, as the patch bay's list does.
TEST_F(GraphicsPipelineTest, ClaimedInstancesAreResolvedOnlyOnce)
{
    FakeMixer mixer;
    FakeSource source(1);
    FakeFilter a("A"), b("B"), c("C");
    Install(mixer);
    Install(source);
    Install(a, 0);
    Install(b, 1);
    Install(c, 2);

    EXPECT_EQ(pipeline->ClaimForUnload(TC_FILTER_PLUGIN, 0), &a.record);
    EXPECT_EQ(pipeline->ClaimForUnload(TC_FILTER_PLUGIN, 0), &b.record);
    EXPECT_EQ(pipeline->InstanceAt(TC_FILTER_PLUGIN, 0), &c.record);
    EXPECT_EQ(pipeline->InstanceAt(TC_FILTER_PLUGIN, 1), nullptr);
    EXPECT_EQ(pipeline->ClaimForUnload(TC_MIXER_PLUGIN, 0), &mixer.record);
    EXPECT_EQ(pipeline->ClaimForUnload(TC_MIXER_PLUGIN, 0), nullptr);
    EXPECT_EQ(pipeline->InstanceAt(TC_MIXER_PLUGIN, 0), nullptr);
    EXPECT_EQ(pipeline->ClaimForUnload(TC_SOURCE_PLUGIN, 1), &source.record);
    EXPECT_EQ(pipeline->ClaimForUnload(TC_SOURCE_PLUGIN, 1), nullptr);

    // Still in the chain until dropped, so a move of the rows the list shows
    // skips them: a new filter D after C, moved to the top, goes before C.
    FakeFilter d("D");
    Install(d, 3);
    // The full chain is A, B, C, D with A and B claimed, so the visible rows are C and D. Row 1 is
    // D and row 0 is C, which makes the chain A, B, D, C.
    Deliver(TC_FILTER_MOVED, {{"from", 1}, {"to", 0}});
    EXPECT_EQ(pipeline->InstanceAt(TC_FILTER_PLUGIN, 0), &d.record);
    EXPECT_EQ(pipeline->InstanceAt(TC_FILTER_PLUGIN, 1), &c.record);

    // Dropped, the claims end; a new instance at the same place is found.
    Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_FILTER_PLUGIN}}, "plugin", &a.record);
    Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_MIXER_PLUGIN}}, "plugin", &mixer.record);
    EXPECT_EQ(pipeline->mixer, nullptr);
    Install(mixer);
    EXPECT_EQ(pipeline->InstanceAt(TC_MIXER_PLUGIN, 0), &mixer.record);
    // Only A was dropped. B is claimed but still in the chain, next to D and C.
    EXPECT_EQ(pipeline->filters.CountItems(), 3);
}

// A window that is slow to draw still only ever reads live bitmaps: the
// pipeline waits for it before it deletes one.
TEST_F(GraphicsPipelineTest, ReplacedBitmapOutlivesQueuedDraws)
{
    std::vector<uint32> seen;
    window->SetHook([&seen](BMessage* message) {
        void* bitmap;
        if (message->what == TC_DRAW && message->FindPointer("bitmap", &bitmap) == B_OK &&
            bitmap != nullptr) {
            // The delay makes the window fall behind: five ticks finish long before five draws of
            // at least two milliseconds each. Reading the pixels afterwards touches the old
            // bitmap's memory while a replacement may be under way.
            snooze(2000);
            seen.push_back(*static_cast<uint32*>(static_cast<BBitmap*>(bitmap)->Bits()));
        }
    });
    FakeMixer mixer;
    FakeSource source(0);
    AttachWindow(window);
    Prepare(mixer, {&source});
    for (int i = 0; i < 5; i++) {
        Tick();
        gNow = pipeline->deadline;
    }
    mixer.answer = BRect(0, 0, 31, 23);
    Deliver(TC_FRAME_SIZE_CHANGED, {{"which", 0}});
    ASSERT_NE(pipeline->outputBitmap, nullptr);
    EXPECT_EQ(pipeline->outputBitmap->Bounds(), BRect(0, 0, 31, 23));
    // Read without waiting, on purpose: the size change may return only once the window has worked
    // through its queue, so all five draws must already be there.
    EXPECT_EQ(count_of(window->Messages(), TC_DRAW), 5u); // all drawn before the old one went
}

// A sender waiting synchronously depends on a reply even when nothing is unloaded. An unknown
// pointer, a missing pointer and an unknown type each get an empty TC_REPLY.
TEST(GraphicsPipelineLooper, UnloadIsAlwaysAnswered)
{
    auto* pipeline = new GraphicsPipeline();
    pipeline->Run();
    BMessenger messenger(pipeline);
    // Only its address is used, as a pointer that matches no installed plugin.
    int stranger;

    BMessage requests[3] = {BMessage(TC_UNLOAD_PLUGIN), BMessage(TC_UNLOAD_PLUGIN),
                            BMessage(TC_UNLOAD_PLUGIN)};
    requests[0].AddPointer("plugin", &stranger);
    requests[0].AddInt32("type", TC_FILTER_PLUGIN);
    requests[1].AddInt32("type", TC_SOURCE_PLUGIN); // no "plugin"
    requests[2].AddPointer("plugin", &stranger);
    requests[2].AddInt32("type", 9);
    for (BMessage& request : requests) {
        BMessage reply;
        ASSERT_EQ(messenger.SendMessage(&request, &reply), B_OK);
        EXPECT_EQ(reply.what, (uint32)TC_REPLY);
        EXPECT_TRUE(reply.IsEmpty());
    }
    // This looper runs in its own thread, so its fields may be read only under the lock, which
    // Quit needs as well.
    ASSERT_TRUE(pipeline->Lock());
    EXPECT_NE(pipeline->frameTimer, nullptr); // 'intm' was its first message
    pipeline->Quit();
}

} // namespace
