/*
 * Runs real BLooper threads and checks their queue, lock, replies, filters and quitting by sending
 * messages from the test thread and others. A RecordingLooper notes what its thread has handled,
 * and tests wait on that record before they check results. A Gate can hold the thread inside a
 * handler, so that what is left in the queue is known. Loopers are made with new and deleted by
 * quitting, so a test must not delete one or use its pointer afterwards. Handlers that live on a
 * test's stack are removed from their looper, under its lock, before they go out of scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <AppDefs.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <MessageFilter.h>
#include <Messenger.h>
#include <OS.h>

#include "DisplayDelivery.h"

namespace
{

// A one-shot gate that a handler can wait on while a test fills its queue.
class Gate
{
public:
    // The flag changes under the mutex, so a waiter cannot test it, miss the change and then sleep
    // through the notification. The gate stays open: a later Wait returns at once.
    void Open()
    {
        {
            std::lock_guard<std::mutex> guard(fMutex);
            fOpen = true;
        }
        fChanged.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(fMutex);
        // The predicate covers both a spurious wakeup and an Open that came before the wait.
        fChanged.wait(lock, [this] { return fOpen; });
    }

private:
    std::mutex fMutex;
    std::condition_variable fChanged;
    bool fOpen = false;
};

// Records the "i" field of every message it handles; runs `onMessage` first.
class RecordingLooper : public BLooper
{
public:
    // The flag behind `deleted` belongs to the test and must outlive the looper, whose destructor
    // writes to it.
    explicit RecordingLooper(int32 capacity = B_LOOPER_PORT_DEFAULT_CAPACITY,
                             std::atomic<bool>* deleted = nullptr)
        : BLooper("recording", B_NORMAL_PRIORITY, capacity), fDeleted(deleted)
    {
    }
    ~RecordingLooper() override
    {
        if (fDeleted != nullptr)
            fDeleted->store(true);
    }

    void MessageReceived(BMessage* message) override
    {
        // Called without fMutex, so the hook may block while a test reads the record. The message
        // is recorded after the hook returns, so WaitFor(n) also means that n hooks have finished
        // and what they wrote can be read.
        if (onMessage)
            onMessage(message);
        int32 i;
        std::lock_guard<std::mutex> guard(fMutex);
        // A message without "i" adds to fWhats alone, so fSeen can be the shorter list; WaitFor
        // counts fWhats.
        if (message->FindInt32("i", &i) == B_OK)
            fSeen.push_back(i);
        fWhats.push_back(message->what);
        fCondition.notify_all();
    }
    // Atomic because a test changes the answer while the looper's thread is running.
    bool QuitRequested() override { return allowQuit.load(); }
    // Comes after MessageReceived, so WaitFor may return before the last message is counted here.
    // Take the looper's lock before comparing the count.
    void DispatchFinished() override { finished++; }

    // Waits up to two seconds for `count` messages.
    bool WaitFor(size_t count)
    {
        // The count is the total since construction, not the number of new messages. The result is
        // false if the time runs out first.
        std::unique_lock<std::mutex> lock(fMutex);
        return fCondition.wait_for(lock, std::chrono::seconds(2),
                                   [&] { return fWhats.size() >= count; });
    }
    // Returns a copy, so the caller can walk it while the looper goes on recording.
    std::vector<int32> Seen()
    {
        std::lock_guard<std::mutex> guard(fMutex);
        return fSeen;
    }
    std::vector<uint32> Whats()
    {
        std::lock_guard<std::mutex> guard(fMutex);
        return fWhats;
    }

    // Not guarded by the mutex, so it has to be set before Run starts the thread that calls it.
    std::function<void(BMessage*)> onMessage;
    std::atomic<bool> allowQuit{true};
    std::atomic<int32> finished{0};

private:
    std::atomic<bool>* fDeleted;
    std::mutex fMutex;
    std::condition_variable fCondition;
    std::vector<int32> fSeen;
    std::vector<uint32> fWhats;
};

BMessage numbered(int32 i)
{
    BMessage m('num ');
    m.AddInt32("i", i);
    return m;
}

// Quit must be called with the lock held, and the looper is gone when it returns. A failed
// assertion leaves this helper only, not the test that called it.
void quit(BLooper* looper)
{
    ASSERT_TRUE(looper->Lock());
    looper->Quit();
}

TEST(LooperTest, DeliversInArrivalOrderFromManyThreads)
{
    // Room for 1000 messages against the 400 sent, so no sender has to wait for space.
    auto* looper = new RecordingLooper(1000);
    looper->Run();
    BMessenger target(looper);
    std::vector<std::thread> senders;
    for (int32 t = 0; t < 4; t++) {
        senders.emplace_back([&, t] {
            for (int32 i = 0; i < 100; i++) {
                // The value carries sender and position: message 37 of sender 2 is 2037, which the
                // check below splits into 2037 / 1000 = 2 and 2037 % 1000 = 37.
                BMessage m = numbered(t * 1000 + i);
                EXPECT_EQ(target.SendMessage(&m), B_OK);
            }
        });
    }
    for (auto& s : senders)
        s.join();
    ASSERT_TRUE(looper->WaitFor(400));
    // Each sender's messages keep their order.
    std::vector<int32> next(4, 0);
    // Messages of different senders may interleave in any way, so each sender has its own expected
    // next number.
    for (int32 value : looper->Seen()) {
        int32 t = value / 1000;
        EXPECT_EQ(value % 1000, next[t]++);
    }
    // The hook runs under the lock, after the handler.
    ASSERT_TRUE(looper->Lock());
    EXPECT_EQ(looper->finished.load(), 400);
    looper->Quit();
}

TEST(LooperTest, LockIsRecursiveAndPerThread)
{
    auto* looper = new RecordingLooper();
    // A new looper belongs to its builder until Run.
    EXPECT_TRUE(looper->IsLocked());
    looper->Run();
    EXPECT_FALSE(looper->IsLocked());

    ASSERT_TRUE(looper->Lock());
    ASSERT_TRUE(looper->Lock());
    EXPECT_EQ(looper->CountLocks(), 2);
    EXPECT_EQ(looper->LockingThread(), find_thread(nullptr));
    std::thread other([&] {
        EXPECT_FALSE(looper->IsLocked());
        // Times are in microseconds: this gives up after 20 ms, while the main thread keeps the
        // lock until the join.
        EXPECT_EQ(looper->LockWithTimeout(20000), B_TIMED_OUT);
    });
    other.join();
    // Each Lock needs its own Unlock; after the first one the count is still 1 and the looper
    // still locked.
    looper->Unlock();
    looper->Unlock();
    EXPECT_FALSE(looper->IsLocked());
    // Taking the lock from a new thread shows that it is really free, not merely no longer owned
    // by this one.
    std::thread taker([&] {
        EXPECT_EQ(looper->LockWithTimeout(1000000), B_OK);
        looper->Unlock();
    });
    taker.join();
    quit(looper);
}

TEST(LooperTest, PostNeverWaitsButSendBlocksUntilThereIsRoom)
{
    Gate gate;
    std::atomic<bool> inHandler{false};
    // Two places in the queue. The message being handled takes neither, so with 'hold' stuck in
    // its handler, one and two fill it and three finds no room.
    auto* looper = new RecordingLooper(2);
    looper->onMessage = [&](BMessage* m) {
        if (m->what == 'hold') {
            inHandler = true;
            gate.Wait();
        }
    };
    looper->Run();
    BMessenger target(looper);
    ASSERT_EQ(looper->PostMessage('hold'), B_OK);
    // Without this wait 'hold' might still occupy a place, and the post of two would fail.
    while (!inHandler)
        snooze(1000);

    BMessage one = numbered(1), two = numbered(2), three = numbered(3);
    ASSERT_EQ(looper->PostMessage(&one), B_OK);
    ASSERT_EQ(looper->PostMessage(&two), B_OK);
    EXPECT_EQ(looper->PostMessage(&three), B_WOULD_BLOCK);
    // A timeout of 0 behaves like a post and fails at once; 20000 waits 20 ms for room before it
    // fails.
    EXPECT_EQ(target.SendMessage(&three, static_cast<BHandler*>(nullptr), 0), B_WOULD_BLOCK);
    EXPECT_EQ(target.SendMessage(&three, static_cast<BHandler*>(nullptr), 20000), B_TIMED_OUT);

    std::atomic<bool> sent{false};
    std::thread producer([&] {
        // Sent without a timeout, so it stays blocked until the gate opens and the looper takes a
        // message from the queue.
        EXPECT_EQ(target.SendMessage(&three), B_OK);
        sent = true;
    });
    snooze(50000);
    EXPECT_FALSE(sent.load());
    gate.Open();
    producer.join();
    ASSERT_TRUE(looper->WaitFor(4));
    // 'hold' has no "i", so four messages give three numbers. A single 3 shows that the refused
    // attempts left nothing in the queue.
    EXPECT_EQ(looper->Seen(), (std::vector<int32>{1, 2, 3}));
    quit(looper);
}

TEST(LooperTest, ReplyAwaitedWithoutLimit)
{
    auto* looper = new RecordingLooper();
    looper->onMessage = [](BMessage* m) {
        if (m->what != 'ggui')
            return;
        EXPECT_TRUE(m->IsSourceWaiting());
        // The reply is held back for 100 ms; the test asks for at least 90 ms, which leaves some
        // slack for the clock.
        snooze(100000);
        BMessage reply('RPLY');
        reply.AddPointer("view", nullptr);
        EXPECT_EQ(m->SendReply(&reply), B_OK);
        EXPECT_FALSE(m->IsSourceWaiting());
        // A message can be answered once. The first reply has released the sender, so the second
        // is refused.
        EXPECT_EQ(m->SendReply(&reply), B_DUPLICATE_REPLY);
    };
    looper->Run();
    BMessage ask('ggui'), reply;
    bigtime_t start = system_time();
    ASSERT_EQ(BMessenger(looper).SendMessage(&ask, &reply, B_INFINITE_TIMEOUT, B_INFINITE_TIMEOUT),
              B_OK);
    EXPECT_GE(system_time() - start, 90000);
    EXPECT_EQ(reply.what, 'RPLY');
    EXPECT_TRUE(reply.IsReply());
    EXPECT_TRUE(reply.HasField("view", B_POINTER_TYPE));
    // The reply carries the message it answers.
    ASSERT_NE(reply.Previous(), nullptr);
    EXPECT_EQ(reply.Previous()->what, 'ggui');
    quit(looper);
}

TEST(LooperTest, ReplyTimeoutThenLateReplyIsHarmless)
{
    BMessage* held = nullptr;
    auto* looper = new RecordingLooper();
    looper->onMessage = [&](BMessage* m) {
        // Detaching takes the message from the looper, so it outlives the handler and the test
        // must delete it.
        if (m->what == 'slow')
            held = looper->DetachCurrentMessage();
    };
    looper->Run();
    BMessage ask('slow'), reply;
    // The first limit is for delivery and the second for the reply: the message is queued without
    // a time limit, but its answer is awaited for just 30 ms.
    EXPECT_EQ(BMessenger(looper).SendMessage(&ask, &reply, B_INFINITE_TIMEOUT, 30000), B_TIMED_OUT);
    ASSERT_TRUE(looper->WaitFor(1));
    ASSERT_TRUE(looper->Lock());
    ASSERT_NE(held, nullptr);
    // The sender has given up by now, yet the reply still reports success.
    EXPECT_EQ(held->SendReply('late'), B_OK);
    delete held;
    looper->Quit();
}

TEST(LooperTest, UnansweredMessageReleasesTheSenderWithNoReply)
{
    BMessage* detached = nullptr;
    auto* looper = new RecordingLooper();
    looper->onMessage = [&](BMessage* m) {
        if (m->what == 'keep')
            detached = looper->DetachCurrentMessage();
    };
    looper->Run();
    BMessenger target(looper);

    BMessage ignored('drop'), reply;
    // The handler returns without replying. The sender is released when the looper is done with
    // the message: the send succeeds and the reply's code says that there was none.
    ASSERT_EQ(target.SendMessage(&ignored, &reply), B_OK);
    EXPECT_EQ(reply.what, B_NO_REPLY);

    // A detached message answers B_NO_REPLY when whoever took it deletes it.
    std::atomic<bool> answered{false};
    std::thread sender([&] {
        BMessage keep('keep'), r;
        EXPECT_EQ(target.SendMessage(&keep, &r), B_OK);
        EXPECT_EQ(r.what, B_NO_REPLY);
        answered = true;
    });
    // The count of two covers 'drop' and 'keep', so the hook has run for both and detached is set.
    ASSERT_TRUE(looper->WaitFor(2));
    // Gives an answer sent too early time to show up before the check that there is none.
    snooze(20000);
    EXPECT_FALSE(answered.load());
    ASSERT_TRUE(looper->Lock());
    delete detached;
    looper->Unlock();
    sender.join();
    EXPECT_TRUE(answered.load());
    quit(looper);
}

TEST(LooperTest, SendingToOwnLooperAndWaitingIsRefused)
{
    auto* looper = new RecordingLooper();
    std::atomic<status_t> fromHandler{B_OK};
    looper->onMessage = [&](BMessage* m) {
        if (m->what != 'self')
            return;
        BMessage ask('ask '), reply;
        // Runs on the looper's own thread, which would wait for a reply that it alone could
        // produce. The call has to fail instead of blocking.
        fromHandler = BMessenger(looper).SendMessage(&ask, &reply);
    };
    looper->Run();
    ASSERT_EQ(looper->PostMessage('self'), B_OK);
    ASSERT_TRUE(looper->WaitFor(1));
    EXPECT_EQ(fromHandler.load(), B_MESSAGE_TO_SELF);

    // Holding the lock from another thread is the same deadlock.
    ASSERT_TRUE(looper->Lock());
    BMessage ask('ask '), reply;
    EXPECT_EQ(BMessenger(looper).SendMessage(&ask, &reply), B_MESSAGE_TO_SELF);
    looper->Quit();
}

TEST(LooperTest, MessengerToQuitLooperFailsCleanly)
{
    std::atomic<bool> deleted{false};
    // The flag lets the test see the deletion without touching the looper's memory.
    auto* looper = new RecordingLooper(B_LOOPER_PORT_DEFAULT_CAPACITY, &deleted);
    looper->Run();
    BMessenger target(looper);
    EXPECT_TRUE(target.IsValid());
    quit(looper);
    EXPECT_TRUE(deleted.load());
    EXPECT_FALSE(target.IsValid());
    BMessage m('late'), reply;
    // The messenger outlives its looper. Sends through it return an error, with or without a reply
    // asked for.
    EXPECT_EQ(target.SendMessage(&m), B_BAD_PORT_ID);
    EXPECT_EQ(target.SendMessage(&m, &reply), B_BAD_PORT_ID);
    EXPECT_FALSE(target.LockTarget());
    BLooper* owner = nullptr;
    EXPECT_EQ(target.Target(&owner), nullptr);
    EXPECT_EQ(owner, nullptr);
}

TEST(LooperTest, AMessageWaitsUntilTheLooperTakesIt)
{
    Gate gate;
    std::atomic<bool> inHandler{false};
    auto* looper = new RecordingLooper();
    looper->onMessage = [&](BMessage* m) {
        if (m->what == 'hold') {
            inHandler = true;
            gate.Wait();
        }
    };
    looper->Run();
    EXPECT_FALSE(looper->IsMessageWaiting());
    ASSERT_EQ(looper->PostMessage('hold'), B_OK);
    while (!inHandler)
        snooze(1000);
    // The message being handled is no longer waiting.
    EXPECT_FALSE(looper->IsMessageWaiting());
    // The thread is still held in the first handler, so this message has to stay in the queue
    // until the gate opens.
    ASSERT_EQ(looper->PostMessage('next'), B_OK);
    EXPECT_TRUE(looper->IsMessageWaiting());
    gate.Open();
    ASSERT_TRUE(looper->WaitFor(2));
    EXPECT_FALSE(looper->IsMessageWaiting());
    quit(looper);
}

TEST(LooperTest, QuitFromAnotherThreadReleasesWaitingSenders)
{
    Gate gate;
    std::atomic<bool> inHandler{false};
    std::atomic<bool> deleted{false};
    auto* looper = new RecordingLooper(B_LOOPER_PORT_DEFAULT_CAPACITY, &deleted);
    looper->onMessage = [&](BMessage* m) {
        if (m->what == 'hold') {
            inHandler = true;
            gate.Wait();
        }
    };
    looper->Run();
    BMessenger target(looper);
    ASSERT_EQ(looper->PostMessage('hold'), B_OK);
    while (!inHandler)
        snooze(1000);

    std::atomic<uint32> replyWhat{0};
    std::thread waiter([&] {
        BMessage ask('wait'), reply;
        EXPECT_EQ(target.SendMessage(&ask, &reply), B_OK);
        replyWhat = reply.what;
    });
    std::thread quitter([&] {
        // Blocks while the handler for 'hold' runs, because handlers run under the looper's lock.
        ASSERT_TRUE(looper->Lock());
        looper->Quit();
    });
    // The sender's message is queued, and the quitter waits for the lock
    // the handler holds, before the handler lets go.
    while (!looper->IsMessageWaiting())
        snooze(1000);
    gate.Open();
    quitter.join();
    waiter.join();
    EXPECT_TRUE(deleted.load());
    // The answer is the same whether the looper handles 'wait' before the quitter gets the lock or
    // quits with it still queued, so the test does not depend on who wins.
    EXPECT_EQ(replyWhat.load(), B_NO_REPLY);
    EXPECT_FALSE(target.IsValid());
}

TEST(LooperTest, QuitWhileSendersCrowdTheQueueReleasesThemAll)
{
    // Four places for eight senders and a slow handler keep some senders blocked on a full queue
    // and others on a reply. Quitting has to release both kinds.
    auto* looper = new RecordingLooper(4);
    looper->onMessage = [](BMessage*) { snooze(200); };
    looper->Run();
    BMessenger target(looper);
    std::atomic<int32> finished{0};
    std::vector<std::thread> senders;
    for (int32 t = 0; t < 8; t++) {
        senders.emplace_back([&, t] {
            for (int32 i = 0; i < 200; i++) {
                BMessage m = numbered(i), reply;
                // Even-numbered senders just queue their message; odd-numbered ones also wait for
                // an answer.
                status_t status =
                    t % 2 == 0 ? target.SendMessage(&m) : target.SendMessage(&m, &reply);
                // Means the looper has quit, which is the expected way out of the loop.
                if (status == B_BAD_PORT_ID)
                    break;
                EXPECT_EQ(status, B_OK);
                if (t % 2 == 1) {
                    EXPECT_EQ(reply.what, B_NO_REPLY);
                }
            }
            finished++;
        });
    }
    // All 8 * 200 = 1600 messages would need at least 1600 * 200 microseconds = 320 ms, so after
    // 20 ms the looper still has work when it is told to quit.
    snooze(20000);
    quit(looper);
    for (auto& s : senders)
        s.join();
    EXPECT_EQ(finished.load(), 8);
    EXPECT_FALSE(target.IsValid());
}

TEST(LooperTest, QuitRequestedDecides)
{
    std::atomic<bool> deleted{false};
    auto* looper = new RecordingLooper(B_LOOPER_PORT_DEFAULT_CAPACITY, &deleted);
    looper->allowQuit = false;
    thread_id thread = looper->Run();
    EXPECT_GT(thread, 0);
    BMessenger target(looper);
    ASSERT_EQ(looper->PostMessage(B_QUIT_REQUESTED), B_OK);
    // Messages are taken in order, so once 'ping' is handled the quit request before it has
    // already been refused.
    ASSERT_EQ(looper->PostMessage('ping'), B_OK);
    ASSERT_TRUE(looper->WaitFor(1));
    EXPECT_TRUE(target.IsValid());

    looper->allowQuit = true;
    ASSERT_EQ(target.SendMessage(B_QUIT_REQUESTED), B_OK);
    // The looper deletes itself on its own thread, so the test polls the flag, for 200 * 5 ms = 1
    // s at the least before giving up.
    for (int i = 0; i < 200 && !deleted; i++)
        snooze(5000);
    EXPECT_TRUE(deleted.load());
    EXPECT_FALSE(target.IsValid());
    EXPECT_EQ(BLooper::LooperForThread(thread), nullptr);
}

TEST(LooperTest, ThreadCarriesTheLooperName)
{
    auto* looper = new BLooper("Plugin Manager");
    // There is no thread until Run.
    EXPECT_EQ(looper->Thread(), -1);
    thread_id thread = looper->Run();
    EXPECT_EQ(looper->Thread(), thread);
    EXPECT_EQ(find_thread("Plugin Manager"), thread);
    EXPECT_EQ(BLooper::LooperForThread(thread), looper);
    // A second Run returns the thread already running and does not start another.
    EXPECT_EQ(looper->Run(), thread);
    quit(looper);
}

TEST(LooperTest, NeverRunLooperQuitIsDeleted)
{
    std::atomic<bool> deleted{false};
    auto* looper = new RecordingLooper(B_LOOPER_PORT_DEFAULT_CAPACITY, &deleted);
    BMessage m = numbered(1), reply;
    BMessenger target(looper);
    // Queued before Run: a waiting sender elsewhere would be released on quit.
    EXPECT_EQ(target.SendMessage(&m), B_OK);
    // Called directly because the builder still holds the lock from construction. With no thread
    // to end, the looper is deleted before the call returns.
    looper->Quit();
    EXPECT_TRUE(deleted.load());
    EXPECT_FALSE(target.IsValid());
}

// Notes the messages that reach it. Its list has no mutex: the looper's thread fills it under the
// looper's lock, so a test must hold that lock to read it.
class NamedHandler : public BHandler
{
public:
    explicit NamedHandler(const char* name) : BHandler(name) {}
    void MessageReceived(BMessage* message) override
    {
        BLooper* looper = Looper();
        seen.push_back(message->what);
        EXPECT_EQ(looper->CurrentMessage(), message);
        EXPECT_EQ(BLooper::LooperForThread(find_thread(nullptr)), looper);
    }
    std::vector<uint32> seen;
};

TEST(LooperTest, HandlersAndPreferredHandler)
{
    auto* looper = new RecordingLooper();
    NamedHandler handler("slot");
    NamedHandler preferred("focus");
    looper->AddHandler(&handler);
    looper->AddHandler(&preferred);
    // The looper is a handler of its own and has index 0, so two added handlers make three.
    EXPECT_EQ(looper->CountHandlers(), 3);
    EXPECT_EQ(looper->HandlerAt(0), looper);
    EXPECT_EQ(looper->IndexOf(&handler), 1);
    EXPECT_EQ(handler.Looper(), looper);
    EXPECT_EQ(handler.NextHandler(), looper);
    looper->SetPreferredHandler(&preferred);
    looper->Run();

    BMessenger toHandler(&handler);
    // A null handler with a looper means the preferred handler, looked up when the message is
    // delivered and not when the messenger is built.
    BMessenger toPreferred(nullptr, looper);
    BMessenger toLooper(looper);
    ASSERT_EQ(toHandler.SendMessage('h1'), B_OK);
    ASSERT_EQ(toPreferred.SendMessage('p1'), B_OK);
    ASSERT_EQ(toLooper.SendMessage('l1'), B_OK);
    // WaitFor sees just what the looper itself handles. 'l1' was sent last, so once it is recorded
    // 'h1' and 'p1' have been handled too.
    ASSERT_TRUE(looper->WaitFor(1));

    ASSERT_TRUE(looper->Lock());
    EXPECT_EQ(handler.seen, std::vector<uint32>{'h1'});
    EXPECT_EQ(preferred.seen, std::vector<uint32>{'p1'});
    EXPECT_EQ(looper->Whats(), std::vector<uint32>{'l1'});
    EXPECT_EQ(toHandler.Target(nullptr), &handler);
    EXPECT_TRUE(looper->RemoveHandler(&handler));
    // The looper cannot be removed from its own list.
    EXPECT_FALSE(looper->RemoveHandler(looper));
    looper->RemoveHandler(&preferred);
    looper->Unlock();
    EXPECT_FALSE(toHandler.IsValid());
    // The looper is still alive, so the error names the handler and not the port.
    EXPECT_EQ(toHandler.SendMessage('h2'), B_BAD_HANDLER);
    // With the preferred handler gone, the looper takes its messages.
    EXPECT_TRUE(toPreferred.IsValid());
    ASSERT_EQ(toPreferred.SendMessage('p2'), B_OK);
    ASSERT_TRUE(looper->WaitFor(2));
    EXPECT_EQ(looper->Whats(), (std::vector<uint32>{'l1', 'p2'}));

    BMessenger bad(&handler, nullptr, nullptr);
    status_t status = B_OK;
    // The handler no longer belongs to a looper, so there is nowhere to deliver; the optional
    // status pointer receives the reason.
    BMessenger bad2(&handler, nullptr, &status);
    EXPECT_EQ(status, B_BAD_HANDLER);
    EXPECT_FALSE(bad.IsValid());
    quit(looper);
}

// Skips remote messages of one code and sends 'rtgt' to another handler.
class InputFilter : public BMessageFilter
{
public:
    InputFilter(BHandler* other) : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE), fOther(other) {}
    filter_result Filter(BMessage* message, BHandler** target) override
    {
        // Writing to *target redirects the message, and B_DISPATCH_MESSAGE lets it go on to the
        // new handler.
        if (message->what == 'rtgt')
            *target = fOther;
        return B_DISPATCH_MESSAGE;
    }

private:
    BHandler* fOther;
};

TEST(LooperTest, CommonFiltersRunFirstAndTellRemoteFromLocal)
{
    auto* looper = new RecordingLooper();
    NamedHandler other("other");
    looper->AddHandler(&other);
    looper->AddCommonFilter(
        new BMessageFilter(B_ANY_DELIVERY, B_REMOTE_SOURCE, 'key ',
                           [](BMessage*, BHandler**, BMessageFilter*) { return B_SKIP_MESSAGE; }));
    looper->AddCommonFilter(new InputFilter(&other));
    // With no message code given, this filter applies to any code, but just to messages delivered
    // by a drop.
    looper->AddCommonFilter(
        new BMessageFilter(B_DROPPED_DELIVERY, B_ANY_SOURCE,
                           [](BMessage*, BHandler**, BMessageFilter*) { return B_SKIP_MESSAGE; }));
    looper->Run();
    BMessenger target(looper);

    BMessage key('key ');
    key.AddInt32("i", 1);
    ASSERT_EQ(kit_private::post_remote_message(target, &key), B_OK);
    // The same code is sent twice with different numbers, so the record tells which one passed: 1
    // goes in as remote and is skipped, 2 as local and is kept.
    key.ReplaceInt32("i", 2);
    ASSERT_EQ(target.SendMessage(&key), B_OK);
    BMessage dropped('drop');
    kit_private::mark_dropped(&dropped, BPoint(1, 1), BPoint());
    ASSERT_EQ(target.SendMessage(&dropped), B_OK);
    ASSERT_EQ(target.SendMessage('rtgt'), B_OK);
    BMessage remoteOther('othr');
    remoteOther.AddInt32("i", 3);
    ASSERT_EQ(kit_private::post_remote_message(target, &remoteOther), B_OK);
    // Of the five messages, the remote 'key ' and the drop are skipped and 'rtgt' goes to the
    // other handler. That leaves the local 'key ' with 2 and 'othr' with 3 for the looper.
    ASSERT_TRUE(looper->WaitFor(2));
    snooze(20000);

    EXPECT_EQ(looper->Seen(), (std::vector<int32>{2, 3}));
    ASSERT_TRUE(looper->Lock());
    EXPECT_EQ(other.seen, std::vector<uint32>{'rtgt'});
    looper->RemoveHandler(&other);
    looper->Quit();
}

class HandlerFilterTarget : public NamedHandler
{
public:
    HandlerFilterTarget() : NamedHandler("filtered")
    {
        // Attached to the handler and not to the looper, so a 'skip' sent to the looper itself
        // still gets through.
        AddFilter(new BMessageFilter(
            'skip', [](BMessage*, BHandler**, BMessageFilter*) { return B_SKIP_MESSAGE; }));
    }
};

TEST(LooperTest, HandlerFiltersSeeOnlyTheirHandlersMessages)
{
    auto* looper = new RecordingLooper();
    HandlerFilterTarget handler;
    looper->AddHandler(&handler);
    looper->Run();
    ASSERT_EQ(BMessenger(&handler).SendMessage('skip'), B_OK);
    ASSERT_EQ(BMessenger(&handler).SendMessage('keep'), B_OK);
    ASSERT_EQ(BMessenger(looper).SendMessage('skip'), B_OK);
    // The looper's own 'skip' was sent last, so by the time it is recorded both messages for the
    // handler have been dealt with.
    ASSERT_TRUE(looper->WaitFor(1));
    ASSERT_TRUE(looper->Lock());
    EXPECT_EQ(handler.seen, std::vector<uint32>{'keep'});
    EXPECT_EQ(looper->Whats(), std::vector<uint32>{'skip'});
    looper->RemoveHandler(&handler);
    looper->Quit();
}

TEST(LooperTest, RepliesGoToTheReplyHandler)
{
    auto* server = new RecordingLooper();
    server->onMessage = [](BMessage* m) {
        if (m->what == 'gapi') {
            BMessage reply('gapi');
            reply.AddInt32("i", 42);
            EXPECT_EQ(m->SendReply(&reply), B_OK);
        }
    };
    auto* client = new RecordingLooper();
    NamedHandler listView("list");
    client->AddHandler(&listView);
    server->Run();
    client->Run();

    BMessage ask('gapi');
    // Naming a handler for the reply makes the call return without waiting; the answer arrives
    // later as an ordinary message on the client's thread.
    ASSERT_EQ(BMessenger(server).SendMessage(&ask, &listView), B_OK);
    // The client's WaitFor does not count messages for listView, so its list is polled under the
    // client's lock, with 200 pauses of 5 ms before the test gives up.
    for (int i = 0; i < 200; i++) {
        client->Lock();
        bool got = !listView.seen.empty();
        client->Unlock();
        if (got)
            break;
        snooze(5000);
    }
    ASSERT_TRUE(client->Lock());
    EXPECT_EQ(listView.seen, std::vector<uint32>{'gapi'});
    client->RemoveHandler(&listView);
    client->Quit();
    quit(server);
}

} // namespace
