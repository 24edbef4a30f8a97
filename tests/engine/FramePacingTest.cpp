// The pipeline's ticks over long stretches of simulated time: they follow
// the sources' timelines, and a frame duration that slow ticks lengthened
// comes back. The test plays the frame timer: each tick arrives when the
// pipeline aimed it, late by a jitter of its own; and the sources put their
// frames in place late by a jitter of theirs, as on a loaded machine.

#include <algorithm>
#include <functional>

#include "PipelineFixture.h"

namespace
{

// Frames numbered n, n + 1, n + 2, ...: each shown once, none skipped.
::testing::AssertionResult EachOnce(const std::vector<int64>& shown)
{
    for (size_t i = 1; i < shown.size(); i++)
        if (shown[i] != shown[i - 1] + 1)
            return ::testing::AssertionFailure() << "output frame " << i << " shows source frame "
                                                 << shown[i] << " after " << shown[i - 1];
    return ::testing::AssertionSuccess();
}

// Frames shown once or more, in order, none skipped.
::testing::AssertionResult NoneSkipped(const std::vector<int64>& shown)
{
    for (size_t i = 1; i < shown.size(); i++)
        if (shown[i] != shown[i - 1] && shown[i] != shown[i - 1] + 1)
            return ::testing::AssertionFailure() << "output frame " << i << " shows source frame "
                                                 << shown[i] << " after " << shown[i - 1];
    return ::testing::AssertionSuccess();
}

// Up to maxUs of lateness, the same every run.
std::function<bigtime_t()> jitter_up_to(bigtime_t maxUs)
{
    auto state = std::make_shared<uint32>(12345);
    return [state, maxUs] {
        *state = *state * 1103515245u + 12345u;
        return bigtime_t((*state >> 8) % uint32(maxUs + 1));
    };
}

class FramePacingTest : public GraphicsPipelineTest
{
protected:
    // Installs the mixer and the sources, lets each announce its period (a
    // source without a timeline announces `untimedPeriodUs`) and readiness,
    // and delivers the resync tick when SyncWithSource aimed it.
    void Start(FakeMixer& mixer, std::initializer_list<FakeSource*> ready,
               bigtime_t untimedPeriodUs = 40000)
    {
        Install(mixer);
        for (FakeSource* source : ready)
            Install(*source);
        for (FakeSource* source : ready)
            Announce(*source, source->period > 0 ? source->period : untimedPeriodUs);
        gNow += TimerInterval();
        Tick();
        // The first tick after the resync comes a frame duration after it,
        // before the pipeline has seen the other source's timeline, so the
        // second may show that source's frame after the next; from the
        // second on, the ticks follow both.
        RunTicks(2, jitter_up_to(0));
        for (FakeSource* source : ready)
            source->shown.clear();
        startDropped = Statistics().framesDropped;
    }

    // Delivers `count` ticks, each when the pipeline expects it plus jitter.
    void RunTicks(int count, const std::function<bigtime_t()>& jitter)
    {
        for (int i = 0; i < count; i++) {
            gNow = std::max(gNow, pipeline->deadline + jitter());
            Tick();
            if (gCalls.size() > 1000)
                gCalls.clear();
        }
    }

    // One source on a timeline of `period`, ten ticks in.
    void StartOnTimeline(FakeMixer& mixer, FakeSource& source, bigtime_t period)
    {
        source.anchor = gNow + 2000;
        source.period = period;
        Start(mixer, {&source});
        RunTicks(10, jitter_up_to(0));
    }

    FrameStatistics Statistics() { return pipeline->Counters()->Read(); }

    uint64 startDropped = 0;
};

constexpr int kTenMinutesAt30 = 10 * 60 * 30;
// A loaded machine: ticks and frames each up to 6 ms late.
constexpr bigtime_t kJitterUs = 6000;

TEST_F(FramePacingTest, TenMinutesShowEachSourceFrameOnce)
{
    for (bigtime_t period :
         {bigtime_t(33333), bigtime_t(33367), bigtime_t(40000), bigtime_t(41708)}) {
        FakeMixer mixer;
        FakeSource source(0);
        pipeline->SetFrameDuration(GraphicsPipeline::kIdleIntervalUs);
        source.anchor = gNow + 2000;
        source.period = period;
        source.readyDelay = 300;
        source.readyJitter = kJitterUs;
        Start(mixer, {&source});
        RunTicks(kTenMinutesAt30, jitter_up_to(kJitterUs));
        EXPECT_TRUE(EachOnce(source.shown)) << period;
        EXPECT_EQ(source.shown.size(), size_t(kTenMinutesAt30)) << period;
        // The timer keeps the rounded duration as its interval; only the
        // aim of each tick follows the source.
        EXPECT_EQ(pipeline->frameDuration, GraphicsPipeline::RoundToMs(period)) << period;
        EXPECT_EQ(TimerInterval(), GraphicsPipeline::RoundToMs(period)) << period;
        const FrameStatistics statistics = Statistics();
        EXPECT_EQ(statistics.ticksSkipped, 0u) << period;
        EXPECT_EQ(statistics.sources[0].repeated, 0u) << period;
        EXPECT_EQ(statistics.sources[0].dropped, 0u) << period;
        Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_SOURCE_PLUGIN}}, "plugin", &source.record);
        Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_MIXER_PLUGIN}}, "plugin", &mixer.record);
    }
}

// Whatever the phase between two sources of one rate, a tick comes after
// both frames are there and before either is replaced, so each source's
// frames are shown once.
TEST_F(FramePacingTest, TwoSourcesOfOneRateAreBothShownOnce)
{
    for (bigtime_t phase : {0, 300, 900, 1100, 5000, 16000, 17000, 30000, 33000}) {
        FakeMixer mixer;
        FakeSource first(0);
        FakeSource second(1);
        first.anchor = gNow + 3000 + phase;
        second.anchor = gNow + 3000;
        first.period = second.period = 33333;
        first.readyDelay = second.readyDelay = 300;
        first.readyJitter = second.readyJitter = kJitterUs;
        Start(mixer, {&first, &second});
        RunTicks(3000, jitter_up_to(kJitterUs));
        EXPECT_TRUE(EachOnce(first.shown)) << phase;
        EXPECT_TRUE(EachOnce(second.shown)) << phase;
        for (FakeSource* source : {&first, &second})
            Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_SOURCE_PLUGIN}}, "plugin", &source->record);
        Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_MIXER_PLUGIN}}, "plugin", &mixer.record);
    }
}

// The ticks keep to the faster source; a slower one drifts past them and
// has some frames shown twice, as it must, but none missed while the ticks'
// and its frames' lateness stay within the difference of the periods.
TEST_F(FramePacingTest, ASlowerSourceIsRepeatedButNeverSkipped)
{
    for (bigtime_t slower : {bigtime_t(33367), bigtime_t(40000), bigtime_t(66667)}) {
        FakeMixer mixer;
        FakeSource fast(1);
        FakeSource slow(0);
        fast.anchor = gNow + 3000;
        slow.anchor = gNow + 4000;
        fast.period = 33333;
        slow.period = slower;
        fast.readyDelay = slow.readyDelay = 300;
        fast.readyJitter = slow.readyJitter = kJitterUs / 3;
        Start(mixer, {&slow, &fast});
        RunTicks(kTenMinutesAt30 / 4, jitter_up_to(kJitterUs / 3));
        EXPECT_TRUE(EachOnce(fast.shown)) << slower;
        EXPECT_TRUE(NoneSkipped(slow.shown)) << slower;
        const FrameStatistics statistics = Statistics();
        EXPECT_EQ(statistics.sources[1].repeated, 0u) << slower;
        EXPECT_GT(statistics.sources[0].repeated, 0u) << slower;
        EXPECT_EQ(statistics.framesDropped, startDropped) << slower;
        for (FakeSource* source : {&fast, &slow})
            Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_SOURCE_PLUGIN}}, "plugin", &source->record);
        Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_MIXER_PLUGIN}}, "plugin", &mixer.record);
    }
}

// Ten ticks that each take three periods lengthen the frame duration as
// they must; within a second of the last one it is the source's period
// again, and the ticks are back on the source's frames.
TEST_F(FramePacingTest, SlowTicksLengthenTheDurationOnlyForAWhile)
{
    for (bool timeline : {true, false}) {
        FakeMixer mixer;
        FakeSource source(0);
        const bigtime_t period = 33333;
        if (timeline) {
            source.anchor = gNow + 2000;
            source.period = period;
        }
        Start(mixer, {&source}, period);
        RunTicks(30, jitter_up_to(300));
        ASSERT_EQ(pipeline->frameDuration, 33000) << timeline;

        mixer.workUs = 3 * period;
        RunTicks(10, jitter_up_to(300));
        EXPECT_EQ(pipeline->frameDuration, GraphicsPipeline::RoundToMs(3 * period + 1000))
            << timeline;
        mixer.workUs = 2000;
        const bigtime_t slowEnded = gNow;
        while (pipeline->frameDuration != 33000 && gNow < slowEnded + 2000000)
            RunTicks(1, jitter_up_to(300));
        EXPECT_EQ(pipeline->frameDuration, 33000) << timeline;
        EXPECT_EQ(TimerInterval(), 33000) << timeline;
        EXPECT_LE(gNow - slowEnded, 1000000) << timeline;
        if (timeline) {
            source.shown.clear();
            RunTicks(300, jitter_up_to(300));
            EXPECT_TRUE(EachOnce(source.shown));
            EXPECT_EQ(source.shown.size(), 300u);
        }
        Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_SOURCE_PLUGIN}}, "plugin", &source.record);
        Deliver(TC_UNLOAD_PLUGIN, {{"type", TC_MIXER_PLUGIN}}, "plugin", &mixer.record);
    }
}

// A tick on the timeline is served as long as its frame is the source's
// latest, however much later than the tolerance it comes; once the source's
// next frame is due it makes no frame, and the next tick is aimed at the
// middle of a frame again (the one now showing, so at once), and shows it.
TEST_F(FramePacingTest, ALateTickIsServedWhileItsFrameLastsAndSkippedAfter)
{
    FakeMixer mixer;
    FakeSource source(0);
    StartOnTimeline(mixer, source, 33333);
    size_t before = source.shown.size();
    gNow = pipeline->deadline + 3 * GraphicsPipeline::kLateToleranceUs;
    Tick();
    ASSERT_EQ(source.shown.size(), before + 1);
    EXPECT_EQ(source.shown[before], source.shown[before - 1] + 1);

    before = source.shown.size();
    gNow = pipeline->deadline + source.period;
    Tick();
    EXPECT_EQ(source.shown.size(), before);
    EXPECT_EQ(Statistics().ticksSkipped, 1u);
    EXPECT_GE(pipeline->deadline, gNow);
    EXPECT_EQ((pipeline->deadline - source.anchor - source.period / 2) % source.period, 0);
    RunTicks(10, jitter_up_to(0));
    EXPECT_EQ(source.shown.size(), before + 10);
    EXPECT_EQ(source.shown[before], source.shown[before - 1] + 2);
    EXPECT_TRUE(
        EachOnce(std::vector<int64>(source.shown.begin() + long(before), source.shown.end())));
}

// A leader that cannot keep up (a slow decode) still says the time of the
// frame it is late with; the ticks go on one a period, not one at once
// after another for as long as that frame's time is near.
TEST_F(FramePacingTest, ALeaderThatFallsBehindStillGetsOneTickAPeriod)
{
    FakeMixer mixer;
    FakeSource source(0);
    StartOnTimeline(mixer, source, 33333);
    // From here it has no new frame and its next one is overdue.
    source.next = source.anchor + (source.FrameAt(gNow) + 1) * source.period;
    source.period = 0;
    for (bigtime_t lateness : {bigtime_t(0), bigtime_t(1000), bigtime_t(2000)}) {
        const bigtime_t from = gNow;
        std::vector<bigtime_t> aims;
        // Bounded: a burst would not move the clock.
        while (gNow < from + 1000000 && aims.size() < 100) {
            RunTicks(1, jitter_up_to(lateness));
            aims.push_back(pipeline->deadline);
        }
        EXPECT_GE(aims.size(), 29u) << lateness;
        EXPECT_LE(aims.size(), 31u) << lateness;
        bigtime_t closest = INT64_MAX;
        for (size_t i = 1; i < aims.size(); i++)
            closest = std::min(closest, aims[i] - aims[i - 1]);
        EXPECT_GE(closest, 33333 - GraphicsPipeline::kLateToleranceUs) << lateness;
    }
}

// A source that no longer knows its next frame (0) hands the ticks back to
// the frame duration; the source is not asked again until it syncs.
TEST_F(FramePacingTest, ASourceWithoutATimelineLeavesTheTicksToTheDuration)
{
    FakeMixer mixer;
    FakeSource source(0);
    source.anchor = gNow + 2000;
    source.period = 40000;
    Start(mixer, {&source});
    RunTicks(5, jitter_up_to(0));
    source.period = 0;
    source.next = 0;
    RunTicks(1, jitter_up_to(0));
    gCalls.clear();
    const bigtime_t start = pipeline->deadline;
    RunTicks(1, jitter_up_to(0));
    EXPECT_EQ(pipeline->deadline, start + pipeline->frameDuration);
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "nextFrameTime0"), 0);
}

} // namespace
