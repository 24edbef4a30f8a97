/*
 * Drives SourceThread with a fake source that records what is done to it. A test hands the address
 * of an IdleSource record to the thread's mailbox, waits until run has begun, then calls exit
 * itself or deletes the thread, and checks the counters and the TC_DRAW messages logged by the
 * window. The fake lives on the test's stack, so the thread must be finished with it before its
 * scope closes. Several tests show failure by hanging rather than by a failed expectation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <TCMessages.h>

#include "MessageLog.h"
#include "SourceThread.h"

namespace {

// A source whose run loop does nothing but wait for exit.
struct IdleSource {
    IdleSource()
    {
        // The slots are positional: four callbacks, seven null entries, then the data pointer that
        // of() casts back. A call through any of the null slots would crash the test.
        record = {start, stop, run, exit, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, this};
    }

    static IdleSource* of(tc_source_plugin* self) { return static_cast<IdleSource*>(self->data); }
    static void start(tc_source_plugin* self) { of(self)->starts++; }
    static void stop(tc_source_plugin* self) { of(self)->stops++; }
    static void run(tc_source_plugin* self)
    {
        IdleSource* s = of(self);
        std::unique_lock<std::mutex> lock(s->lock);
        s->runs++;
        s->running = true;
        s->changed.notify_all();
        // The predicate is tested before sleeping, so if exit came first, run passes straight
        // through, yet has still counted itself in runs.
        s->changed.wait(lock, [s] { return s->exitAsked; });
        s->running = false;
        s->changed.notify_all();
    }
    static void exit(tc_source_plugin* self)
    {
        IdleSource* s = of(self);
        std::unique_lock<std::mutex> lock(s->lock);
        s->exitAsked = true;
        s->changed.notify_all();
        // Returns at once when run has not begun, so a return from exit does not prove that run is
        // over.
        s->changed.wait(lock, [s] { return !s->running; });
    }

    bool WaitUntilRunning()
    {
        // The local hides the member of the same name, hence this->lock.
        std::unique_lock<std::mutex> lock(this->lock);
        return changed.wait_for(lock, std::chrono::seconds(5), [this] { return running; });
    }

    tc_source_plugin record;
    std::mutex lock;
    std::condition_variable changed;
    bool running = false;
    bool exitAsked = false;
    int runs = 0;
    // Atomic because start and stop count without taking the lock.
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
};

void hand_over(thread_id thread, tc_source_plugin* plugin)
{
    // Sends the pointer's own bytes, not the record, so the record must outlive its use. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(send_data(thread, 0, &plugin, sizeof(plugin)), B_OK);
}

TEST(SourceThread, StartAndStopWithoutInstanceDoNothing)
{
    int32 id = 0;
    SourceThread thread("Source0", &id);
    EXPECT_GT(id, 0);
    EXPECT_EQ(thread.threadId, id);
    thread.Start();
    thread.Stop();
    EXPECT_EQ(thread.plugin.load(), nullptr);
}

TEST(SourceThread, RunsEachInstanceOnceAndShowsColourBarsAfterIt)
{
    auto* window = new MessageLog("preview");
    window->Run();
    int32 id = 0;
    SourceThread thread("Source1", &id);
    thread.SetOutputWindow(window);
    ASSERT_NE(thread.windowMessenger, nullptr);

    for (size_t cycle = 1; cycle <= 3; cycle++) {
        IdleSource source;
        hand_over(id, &source.record);
        ASSERT_TRUE(source.WaitUntilRunning());
        EXPECT_EQ(thread.plugin.load(), &source.record);
        thread.Start();
        thread.Stop();
        thread.Stop();
        EXPECT_EQ(source.starts, 1);
        EXPECT_EQ(source.stops, 2);
        // The draw for this cycle is due only after run returns: in cycle 3, two have arrived
        // before exit and the third follows it.
        EXPECT_EQ(count_of(window->Messages(), TC_DRAW), cycle - 1);

        IdleSource::exit(&source.record);
        ASSERT_TRUE(window->WaitForCount(TC_DRAW, cycle));
        EXPECT_EQ(source.runs, 1);
        EXPECT_EQ(thread.plugin.load(), nullptr);
    }
    for (const BMessage& draw : window->Messages()) {
        // Starts out non-null, so the null found below must have come from the message.
        void* bitmap = &id;
        ASSERT_EQ(draw.FindPointer("bitmap", &bitmap), B_OK);
        EXPECT_EQ(bitmap, nullptr);
    }
    window->Stop();
}

TEST(SourceThread, NullDatumIsIgnored)
{
    int32 id = 0;
    SourceThread thread("Source0", &id);
    hand_over(id, nullptr);
    IdleSource source;
    hand_over(id, &source.record);
    ASSERT_TRUE(source.WaitUntilRunning());
    IdleSource::exit(&source.record);
}

TEST(SourceThread, WithoutWindowNoColourBarsAndLoopGoesOn)
{
    int32 id = 0;
    SourceThread thread("Source0", &id);
    thread.SetOutputWindow(nullptr);
    EXPECT_EQ(thread.windowMessenger, nullptr);
    for (int cycle = 0; cycle < 2; cycle++) {
        IdleSource source;
        hand_over(id, &source.record);
        ASSERT_TRUE(source.WaitUntilRunning());
        IdleSource::exit(&source.record);
        // As the application does before freeing an instance: run may still
        // be on its way out, holding the instance's lock.
        SourceThread::WaitUntilReturned(&source.record);
    }
}

TEST(SourceThread, DeletingEndsTheRunningInstanceAndJoins)
{
    auto* window = new MessageLog("preview");
    window->Run();
    // Declared outside the inner block so that it outlives the thread; after the join its fields
    // can be read without the lock.
    IdleSource source;
    {
        int32 id = 0;
        SourceThread thread("Source0", &id);
        thread.SetOutputWindow(window);
        hand_over(id, &source.record);
        ASSERT_TRUE(source.WaitUntilRunning());
    }
    EXPECT_TRUE(source.exitAsked);
    EXPECT_FALSE(source.running);
    EXPECT_EQ(count_of(window->Messages(), TC_DRAW), 0u);
    window->Stop();
}

// exit can come before the thread has even taken the instance from its
// mailbox; the instance must not be freed until run has been and gone, and
// once it may be freed, nothing on the thread's side reaches it any more.
TEST(SourceThread, WaitUntilReturnedCoversARunNotYetStarted)
{
    int32 id = 0;
    SourceThread thread("Source0", &id);
    // Many rounds, because whether exit or run gets there first varies with scheduling.
    for (int i = 0; i < 200; i++) {
        IdleSource source;
        ASSERT_EQ(SourceThread::HandOver(id, &source.record), B_OK);
        IdleSource::exit(&source.record);
        SourceThread::WaitUntilReturned(&source.record);
        // If the thread still held the instance, these calls would raise starts or stops above 0.
        thread.Start();
        thread.Stop();
        std::lock_guard<std::mutex> guard(source.lock);
        EXPECT_EQ(source.runs, 1);
        EXPECT_FALSE(source.running);
        ASSERT_EQ(source.starts + source.stops, 0)
            << "a returned run was still reachable, round " << i;
    }
}

TEST(SourceThread, FailedHandOverIsNotWaitedFor)
{
    IdleSource source;
    EXPECT_NE(SourceThread::HandOver(-1, &source.record), B_OK);
    // Must return at once: no run will ever come to end the wait.
    SourceThread::WaitUntilReturned(&source.record);
    EXPECT_EQ(source.runs, 0);
}

TEST(SourceThread, DeletingAWaitingThreadJoins)
{
    for (int i = 0; i < 5; i++) {
        int32 id = 0;
        auto* thread = new SourceThread("Source0", &id);
        ASSERT_GT(id, 0);
        // No instance was handed over, so the destructor has to wake a thread that is still
        // waiting for its first.
        delete thread;
    }
}

} // namespace
