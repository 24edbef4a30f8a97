#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "MessageLog.h"
#include "NoticeQueue.h"

namespace
{

constexpr uint32 kNotify = 'ntfy';

// Posts the notices it is asked to, through its queue, on its own thread.
class Notifier : public BLooper
{
public:
    Notifier() : BLooper("notifier"), queue(this) {}

    void MessageReceived(BMessage* message) override
    {
        switch (message->what) {
        case kNotify: {
            BMessage notice(*message);
            notice.what = 'note';
            queue.Post(target, notice);
            break;
        }
        case NoticeQueue::kRetry:
            queue.Retry();
            break;
        default:
            BLooper::MessageReceived(message);
        }
    }

    BMessenger target;
    NoticeQueue queue;
};

// A target with room for two messages that holds still until let go.
class Gate
{
public:
    void Hold(BMessage*)
    {
        std::unique_lock<std::mutex> lock(fLock);
        fChanged.wait(lock, [this] { return fOpen; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> guard(fLock);
        fOpen = true;
        fChanged.notify_all();
    }

private:
    std::mutex fLock;
    std::condition_variable fChanged;
    bool fOpen = false;
};

void notify(Notifier* notifier, int32 n)
{
    BMessage notify(kNotify);
    notify.AddInt32("n", n);
    BMessenger(notifier).SendMessage(&notify);
}

// Once the notifier has handled everything asked of it: whether notices wait.
bool waiting(Notifier* notifier)
{
    BMessage ping('ping');
    BMessage reply;
    EXPECT_EQ(BMessenger(notifier).SendMessage(&ping, &reply), B_OK);
    EXPECT_TRUE(notifier->Lock());
    const bool waiting = notifier->queue.Waiting();
    notifier->Unlock();
    return waiting;
}

std::vector<int32> numbers(const std::vector<BMessage>& messages)
{
    std::vector<int32> seen;
    for (const BMessage& message : messages) {
        int32 n = -1;
        if (message.what == 'note' && message.FindInt32("n", &n) == B_OK)
            seen.push_back(n);
    }
    return seen;
}

// Notices to a target that has no room are kept and arrive later, all of
// them and in order; the sender never waits meanwhile.
TEST(NoticeQueueTest, NoticesToAFullTargetArriveLaterInOrder)
{
    Gate gate;
    auto* target = new MessageLog("target", 2);
    target->SetHook([&gate](BMessage* message) { gate.Hold(message); });
    target->Run();
    auto* notifier = new Notifier();
    notifier->target = BMessenger(target);
    notifier->Run();

    for (int32 n = 0; n < 8; n++)
        notify(notifier, n);
    // The notifier keeps answering while the target holds still.
    EXPECT_TRUE(waiting(notifier));

    gate.Open();
    ASSERT_TRUE(target->WaitFor(
        [](const std::vector<BMessage>& messages) { return numbers(messages).size() == 8; }));
    EXPECT_EQ(numbers(target->Messages()), (std::vector<int32>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(waiting(notifier));
    ASSERT_TRUE(notifier->Lock());
    notifier->Quit();
    target->Stop();
}

// Notices for a target that is gone are dropped, and the ones behind them
// for other targets still go.
TEST(NoticeQueueTest, NoticesForAGoneTargetAreDropped)
{
    Gate gate;
    auto* doomed = new MessageLog("doomed", 1);
    doomed->SetHook([&gate](BMessage* message) { gate.Hold(message); });
    doomed->Run();
    auto* other = new MessageLog("other");
    other->Run();
    auto* notifier = new Notifier();
    notifier->target = BMessenger(doomed);
    notifier->Run();
    for (int32 n = 0; n < 4; n++)
        notify(notifier, n);
    EXPECT_TRUE(waiting(notifier));
    ASSERT_TRUE(notifier->Lock());
    notifier->target = BMessenger(other);
    notifier->Unlock();
    notify(notifier, 9);

    gate.Open();
    doomed->Stop();
    ASSERT_TRUE(other->WaitFor(
        [](const std::vector<BMessage>& messages) { return !numbers(messages).empty(); }));
    EXPECT_EQ(numbers(other->Messages()), std::vector<int32>{9});
    ASSERT_TRUE(notifier->Lock());
    notifier->Quit();
    other->Stop();
}

} // namespace
