#pragma once
// The pipeline's tests drive it by hand: a clock only the test moves, fake
// plug-ins that log every call into gCalls, and a fixture that delivers each
// message itself on the test thread. Each test file includes this once.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <Bitmap.h>
#include <MessageRunner.h>
#include <TCMessages.h>

#include "GraphicsPipeline.h"
#include "MessageLog.h"

namespace
{

// The pipeline's clock in these tests: only the test moves it.
bigtime_t gNow = 0;
bigtime_t test_clock()
{
    return gNow;
}

std::vector<std::string> gCalls;
std::map<const BBitmap*, std::string> gFrameNames;

std::string frame_name(const BBitmap* frame)
{
    if (frame == nullptr)
        return "null";
    auto found = gFrameNames.find(frame);
    return found != gFrameNames.end() ? found->second : "?";
}

struct FakeSource {
    explicit FakeSource(int slot, BRect bounds = BRect(0, 0, 63, 47)) : slot(slot), size(bounds)
    {
        frame = new BBitmap(bounds, B_RGB32);
        gFrameNames[frame] = "F" + std::to_string(slot);
        record = {nullptr, nullptr, nullptr,  nullptr,    nullptr,       lock,
                  unlock,  nullptr, getFrame, outputSize, nextFrameTime, this};
    }
    ~FakeSource()
    {
        gFrameNames.erase(frame);
        delete frame;
    }

    static FakeSource* of(tc_source_plugin* self) { return static_cast<FakeSource*>(self->data); }
    static void lock(tc_source_plugin* self)
    {
        gCalls.push_back("lock" + std::to_string(of(self)->slot));
    }
    static void unlock(tc_source_plugin* self)
    {
        gCalls.push_back("unlock" + std::to_string(of(self)->slot));
    }
    static BBitmap* getFrame(tc_source_plugin* self)
    {
        gCalls.push_back("getFrame" + std::to_string(of(self)->slot));
        if (of(self)->period > 0)
            of(self)->shown.push_back(of(self)->FrameAt(gNow));
        return of(self)->hasFrame ? of(self)->frame : nullptr;
    }
    static BRect outputSize(tc_source_plugin* self) { return of(self)->size; }
    static bigtime_t nextFrameTime(tc_source_plugin* self)
    {
        gCalls.push_back("nextFrameTime" + std::to_string(of(self)->slot));
        FakeSource* source = of(self);
        if (source->period > 0)
            return source->anchor + (source->FrameAt(gNow) + 1) * source->period;
        return source->next;
    }

    // On a timeline, frame k is due at anchor + k × period and is in the
    // bitmap readyDelay later, and up to readyJitter more (the same for the
    // same k every run), until the next one replaces it.
    bigtime_t ReadyAt(int64 k) const
    {
        uint32 mixed = uint32(k) * 2654435761u;
        mixed ^= mixed >> 15;
        return anchor + k * period + readyDelay + bigtime_t(mixed % uint32(readyJitter + 1));
    }
    int64 FrameAt(bigtime_t t) const
    {
        if (t < ReadyAt(0))
            return -1;
        int64 k = (t - anchor) / period;
        while (k > 0 && ReadyAt(k) > t)
            k--;
        return k;
    }

    tc_source_plugin record;
    int slot;
    BRect size;
    BBitmap* frame;
    bool hasFrame = true;
    bigtime_t next = 0;
    // With a period, the source keeps a timeline and next is not used; every
    // getFrame notes the number of the frame it gave.
    bigtime_t anchor = 0;
    bigtime_t period = 0;
    bigtime_t readyDelay = 0;
    bigtime_t readyJitter = 0;
    std::vector<int64> shown;
};

struct FakeMixer {
    FakeMixer() { record = {mix, nullptr, getOutputSize, nullptr, this}; }

    static FakeMixer* of(tc_mixer_plugin* self) { return static_cast<FakeMixer*>(self->data); }
    static void mix(tc_mixer_plugin* self, BBitmap* first, BBitmap* second, BBitmap* output)
    {
        gCalls.push_back("mix " + frame_name(first) + " " + frame_name(second));
        of(self)->lastOutput = output;
        gNow += of(self)->workUs;
    }
    static BRect getOutputSize(tc_mixer_plugin* self, BRect first, BRect second)
    {
        of(self)->asked.push_back({first, second});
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

class GraphicsPipelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNow = 1000000000;
        gCalls.clear();
        // Not run: the test thread delivers every message itself, so real
        // timer ticks wait unhandled in the queue and decide nothing.
        pipeline = new GraphicsPipeline(test_clock);
        Deliver(BMessage(TC_INIT_TIMER));
        window = new MessageLog("default output");
        window->Run();
    }

    void TearDown() override
    {
        if (pipeline->Lock())
            pipeline->Quit();
        window->Stop();
    }

    void Deliver(BMessage message) { pipeline->MessageReceived(&message); }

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

    bigtime_t TimerInterval()
    {
        bigtime_t interval = -1;
        int32 count = 0;
        EXPECT_NE(pipeline->frameTimer, nullptr);
        if (pipeline->frameTimer != nullptr)
            pipeline->frameTimer->GetInfo(&interval, &count);
        return interval;
    }

    void Install(FakeSource& source)
    {
        Deliver(TC_SOURCE_CHANGED, {{"which", source.slot}}, "plugin", &source.record);
    }
    void Install(FakeMixer& mixer)
    {
        Deliver(TC_MIXER_CHANGED, {{"which", -1}}, "plugin", &mixer.record);
    }
    void Install(FakeFilter& filter, int32 which)
    {
        Deliver(TC_FILTER_ADDED, {{"which", which}}, "plugin", &filter.record);
    }
    void Install(FakeOutput& output)
    {
        Deliver(TC_OUTPUT_CHANGED, {{"which", -1}}, "plugin", &output.record);
    }
    void Announce(FakeSource& source, bigtime_t periodUs = 40000)
    {
        BMessage rate(TC_FRAMERATE_CHANGED);
        rate.AddInt64("framerate", periodUs);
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
        Tick(); // the resync tick
        gNow = pipeline->deadline;
        gCalls.clear();
    }

    GraphicsPipeline* pipeline;
    MessageLog* window;
};

} // namespace
