#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <Handler.h>
#include <Invoker.h>
#include <Looper.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <OS.h>

namespace
{

// Notes when each message arrives. Held, it sits on its first message until
// Release, as a busy looper would.
class TickLooper : public BLooper
{
public:
    explicit TickLooper(int32 capacity = B_LOOPER_PORT_DEFAULT_CAPACITY, bool held = false)
        : BLooper("ticks", B_NORMAL_PRIORITY, capacity), fHeld(held)
    {
    }

    void MessageReceived(BMessage* message) override
    {
        std::unique_lock<std::mutex> lock(fMutex);
        fHolding = fHeld;
        fChanged.notify_all();
        fChanged.wait(lock, [&] { return !fHeld; });
        fHolding = false;
        fTimes.push_back(system_time());
        fWhats.push_back(message->what);
        fChanged.notify_all();
    }

    bool WaitUntilHolding()
    {
        std::unique_lock<std::mutex> lock(fMutex);
        return fChanged.wait_for(lock, std::chrono::seconds(10), [&] { return fHolding; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> guard(fMutex);
        fHeld = false;
        fChanged.notify_all();
    }
    std::vector<bigtime_t> WaitFor(size_t count, bigtime_t timeoutUs = 3000000)
    {
        std::unique_lock<std::mutex> lock(fMutex);
        fChanged.wait_for(lock, std::chrono::microseconds(timeoutUs),
                          [&] { return fTimes.size() >= count; });
        return fTimes;
    }
    // Waits for the `count`th message coded `what`.
    bool WaitForWhat(uint32 what, size_t count, bigtime_t timeoutUs = 10000000)
    {
        std::unique_lock<std::mutex> lock(fMutex);
        return fChanged.wait_for(lock, std::chrono::microseconds(timeoutUs),
                                 [&] { return CountLocked(what) >= count; });
    }
    size_t Count(uint32 what)
    {
        std::lock_guard<std::mutex> guard(fMutex);
        return CountLocked(what);
    }
    std::vector<uint32> Whats()
    {
        std::lock_guard<std::mutex> guard(fMutex);
        return fWhats;
    }

private:
    size_t CountLocked(uint32 what) const
    {
        return (size_t)std::count(fWhats.begin(), fWhats.end(), what);
    }

    bool fHeld;
    bool fHolding = false;
    std::mutex fMutex;
    std::condition_variable fChanged;
    std::vector<bigtime_t> fTimes;
    std::vector<uint32> fWhats;
};

// Marks time with ticks of its own: a runner started after some event ticks
// after everything posted before it, and `count` of its ticks span `count`
// of its intervals.
void wait_for_ticks(TickLooper* looper, size_t count)
{
    BMessage mark('mark');
    BMessageRunner clock(BMessenger(looper), &mark, 5000);
    size_t before = looper->Count('mark');
    ASSERT_TRUE(looper->WaitForWhat('mark', before + count));
}

void quit(BLooper* looper)
{
    ASSERT_TRUE(looper->Lock());
    looper->Quit();
}

TEST(MessageRunnerTest, PostsEveryInterval)
{
    auto* looper = new TickLooper();
    looper->Run();
    BMessage tick('gnfm');
    bigtime_t start = system_time();
    BMessageRunner runner(BMessenger(looper), &tick, 20000);
    ASSERT_EQ(runner.InitCheck(), B_OK);
    std::vector<bigtime_t> times = looper->WaitFor(10);
    ASSERT_GE(times.size(), 10u);
    // The first tick comes one interval after the start, never before.
    EXPECT_GE(times[0] - start, 19000);
    // Deadlines are absolute: ten ticks take ten intervals, give or take a late tick.
    bigtime_t tenth = times[9] - start;
    EXPECT_GE(tenth, 199000);
    EXPECT_LT(tenth, 500000);
    bigtime_t interval = 0;
    int32 count = 0;
    ASSERT_EQ(runner.GetInfo(&interval, &count), B_OK);
    EXPECT_EQ(interval, 20000);
    EXPECT_EQ(count, -1);
    quit(looper);
}

TEST(MessageRunnerTest, SetIntervalCountsFromTheCall)
{
    auto* looper = new TickLooper();
    looper->Run();
    BMessage tick('gnfm');
    BMessageRunner runner(BMessenger(looper), &tick, 1000000);
    snooze(100000);
    bigtime_t changed = system_time();
    ASSERT_EQ(runner.SetInterval(50000), B_OK);
    std::vector<bigtime_t> times = looper->WaitFor(2);
    ASSERT_GE(times.size(), 2u);
    // Counted from the call: not before 50 ms from it, and well before the
    // old period would have ended (900 ms from it).
    EXPECT_GE(times[0] - changed, 49000);
    EXPECT_LT(times[0] - changed, 850000);
    EXPECT_GE(times[1] - changed, 99000);
    EXPECT_EQ(runner.SetInterval(0), B_BAD_VALUE);
    quit(looper);
}

TEST(MessageRunnerTest, CountLimitedRunnerStops)
{
    auto* looper = new TickLooper();
    looper->Run();
    BMessage tick('once');
    BMessageRunner runner(BMessenger(looper), &tick, 10000, 3);
    ASSERT_EQ(runner.InitCheck(), B_OK);
    ASSERT_TRUE(looper->WaitForWhat('once', 3));
    // Long enough for three more ticks, had it gone on.
    wait_for_ticks(looper, 7);
    EXPECT_EQ(looper->Count('once'), 3u);
    // A finished runner has nothing left to tell.
    EXPECT_EQ(runner.GetInfo(nullptr, nullptr), B_BAD_VALUE);
    quit(looper);
}

TEST(MessageRunnerTest, InitCheckRefusesBadArguments)
{
    auto* looper = new TickLooper();
    BMessage tick('gnfm');
    struct Case {
        BMessenger target;
        const BMessage* message;
        bigtime_t interval;
        int32 count;
        status_t expected;
    } cases[] = {
        {BMessenger(looper), &tick, 0, -1, B_BAD_VALUE},
        {BMessenger(looper), &tick, -5, -1, B_BAD_VALUE},
        {BMessenger(looper), &tick, 1000, 0, B_BAD_VALUE},
        {BMessenger(looper), &tick, 1000, -2, B_BAD_VALUE},
        {BMessenger(looper), nullptr, 1000, -1, B_BAD_VALUE},
        {BMessenger(), &tick, 1000, -1, B_BAD_PORT_ID},
        {BMessenger(looper), &tick, 1000, 5, B_OK},
    };
    for (const Case& c : cases) {
        BMessageRunner runner(c.target, c.message, c.interval, c.count);
        EXPECT_EQ(runner.InitCheck(), c.expected) << c.interval << " " << c.count;
        if (c.expected != B_OK) {
            EXPECT_EQ(runner.SetInterval(1000), c.expected);
        }
    }
    looper->Quit();
}

TEST(MessageRunnerTest, FullQueueDropsTicksWithoutStallingOtherRunners)
{
    // The slow looper sits on its first tick until released, with room for
    // one more in its queue.
    auto* slow = new TickLooper(1, true);
    auto* fast = new TickLooper();
    slow->Run();
    fast->Run();
    BMessage tick('gnfm');
    auto* toSlow = new BMessageRunner(BMessenger(slow), &tick, 5000);
    BMessageRunner toFast(BMessenger(fast), &tick, 10000);
    // The fast looper's ticks go on while the slow one is stuck, and the
    // slow one's fall due meanwhile, at twice the rate.
    ASSERT_TRUE(slow->WaitUntilHolding());
    ASSERT_TRUE(fast->WaitForWhat('gnfm', fast->Count('gnfm') + 4));
    delete toSlow;
    slow->Release();
    // The held tick and the one that fitted, handled after every earlier
    // message; all the others were dropped, not sent in a burst later.
    wait_for_ticks(slow, 1);
    EXPECT_EQ(slow->Count('gnfm'), 2u);
    quit(slow);
    quit(fast);
}

TEST(MessageRunnerTest, DeletedRunnerAndQuitTargetStop)
{
    auto* looper = new TickLooper();
    looper->Run();
    BMessage tick('gnfm');
    auto* runner = new BMessageRunner(BMessenger(looper), &tick, 5000);
    ASSERT_TRUE(looper->WaitForWhat('gnfm', 2));
    delete runner;
    // Ticks it queued before it went are handled before the next mark; none
    // come after it, however long we wait.
    wait_for_ticks(looper, 1);
    size_t count = looper->Count('gnfm');
    wait_for_ticks(looper, 8);
    EXPECT_EQ(looper->Count('gnfm'), count);

    BMessageRunner orphan(BMessenger(looper), &tick, 5000);
    ASSERT_TRUE(looper->WaitForWhat('gnfm', count + 1));
    quit(looper);
    // The orphan's next tick finds its target gone, which ends it; it falls
    // due before the first tick of a runner started now.
    auto* witness = new TickLooper();
    witness->Run();
    wait_for_ticks(witness, 1);
    EXPECT_EQ(orphan.GetInfo(nullptr, nullptr), B_BAD_VALUE);
    quit(witness);
}

class Target : public BHandler
{
public:
    Target() : BHandler("target") {}
    void MessageReceived(BMessage* message) override { received.push_back(*message); }
    std::vector<BMessage> received;
};

TEST(InvokerTest, ResolvesAHandlerAttachedLater)
{
    Target target;
    BMessage* model = new BMessage('stsc');
    model->AddInt32("which", 1);
    BInvoker invoker(model, &target);
    EXPECT_EQ(invoker.Command(), 'stsc');
    EXPECT_EQ(invoker.Target(nullptr), &target);
    // Not attached anywhere yet.
    EXPECT_EQ(invoker.Invoke(), B_BAD_HANDLER);

    auto* looper = new TickLooper();
    looper->AddHandler(&target);
    looper->Run();
    ASSERT_EQ(invoker.Invoke(), B_OK);
    BMessage other('spsc');
    ASSERT_EQ(invoker.Invoke(&other), B_OK);
    // Handled in order: both are in once the looper has seen a later message.
    ASSERT_EQ(looper->PostMessage('mark'), B_OK);
    ASSERT_TRUE(looper->WaitForWhat('mark', 1));
    ASSERT_TRUE(looper->Lock());
    ASSERT_EQ(target.received.size(), 2u);
    // A copy of the model, with nothing added.
    EXPECT_EQ(target.received[0].what, 'stsc');
    EXPECT_EQ(target.received[0].CountNames(B_ANY_TYPE), 1);
    EXPECT_EQ(target.received[1].what, 'spsc');
    EXPECT_EQ(model->CountNames(B_ANY_TYPE), 1);
    EXPECT_TRUE(invoker.IsTargetLocal());
    looper->RemoveHandler(&target);
    looper->Quit();

    EXPECT_EQ(invoker.SetMessage(new BMessage('new ')), B_OK);
    EXPECT_EQ(invoker.Command(), 'new ');
    invoker.SetMessage(nullptr);
    EXPECT_EQ(invoker.Invoke(), B_BAD_VALUE);
}

TEST(InvokerTest, MessengerTargetAndReplyHandler)
{
    auto* looper = new TickLooper();
    looper->Run();
    BInvoker invoker(new BMessage('ping'), BMessenger(looper));
    Target replies;
    EXPECT_EQ(invoker.SetHandlerForReply(&replies), B_OK);
    EXPECT_EQ(invoker.HandlerForReply(), &replies);
    BLooper* owner = nullptr;
    EXPECT_EQ(invoker.Target(&owner), looper);
    EXPECT_EQ(owner, looper);
    ASSERT_EQ(invoker.Invoke(), B_OK);
    EXPECT_EQ(looper->WaitFor(1).size(), 1u);
    quit(looper);
    EXPECT_EQ(invoker.Invoke(), B_BAD_PORT_ID);
}

} // namespace
