/*
 * Measures what handing a message to another thread costs through the kit's looper and messenger,
 * next to the same work done with standard library primitives. One pair of benchmarks sends
 * batches one way and spins until the receiver has counted them all; the other waits for an answer
 * to each request. Real time is used because much of the work happens on the receiving thread.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

namespace
{

// Five times the 200 messages either queue holds, so a sender that outruns its receiver is also
// measured blocking on a full queue.
constexpr int kBatch = 1000;

// Counts messages and answers the ones that wait.
class CountingLooper : public BLooper
{
public:
    CountingLooper() : BLooper("bench", B_NORMAL_PRIORITY, 200) {}
    void MessageReceived(BMessage* message) override
    {
        // True only for a sender blocked in a synchronous SendMessage, so the one-way benchmark
        // does not pay for replies.
        if (message->IsSourceWaiting())
            message->SendReply('RPLY');
        received.fetch_add(1, std::memory_order_release);
    }
    std::atomic<int64> received{0};
};

// The same hand-over without the kit: a bounded deque, a mutex and two
// condition variables, one consumer thread.
class PlainQueue
{
public:
    PlainQueue() : fConsumer([this] { Consume(); }) {}
    ~PlainQueue()
    {
        // Null is the stop mark. It queues behind the real messages, so the consumer deletes all
        // of those before it returns and can be joined.
        Push(nullptr);
        fConsumer.join();
    }
    void Push(BMessage* message)
    {
        std::unique_lock<std::mutex> lock(fMutex);
        fNotFull.wait(lock, [this] { return fQueue.size() < 200; });
        fQueue.push_back(message);
        fNotEmpty.notify_one();
    }
    std::atomic<int64> received{0};

private:
    void Consume()
    {
        for (;;) {
            std::unique_lock<std::mutex> lock(fMutex);
            fNotEmpty.wait(lock, [this] { return !fQueue.empty(); });
            BMessage* message = fQueue.front();
            fQueue.pop_front();
            fNotFull.notify_one();
            // Deleting and counting happen outside the lock, so they do not hold up Push.
            lock.unlock();
            if (message == nullptr)
                return;
            delete message;
            received.fetch_add(1, std::memory_order_release);
        }
    }
    std::mutex fMutex;
    std::condition_variable fNotEmpty;
    std::condition_variable fNotFull;
    std::deque<BMessage*> fQueue;
    // Declared last: the thread starts in the constructor and uses the members above at once.
    std::thread fConsumer;
};

BMessage frame_message()
{
    BMessage m('draw');
    m.AddPointer("bitmap", nullptr);
    return m;
}

void BM_KitSendMessage(benchmark::State& state)
{
    auto* looper = new CountingLooper();
    looper->Run();
    BMessenger target(looper);
    BMessage m = frame_message();
    int64 sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; i++)
            target.SendMessage(&m);
        sent += kBatch;
        // Both counts run on over the whole benchmark: after the second batch this waits for 2000,
        // not for another 1000.
        while (looper->received.load(std::memory_order_acquire) < sent) {
        }
    }
    state.SetItemsProcessed(sent);
    // Quit() needs the looper locked and deletes it, which is why it was made with new.
    looper->Lock();
    looper->Quit();
}
BENCHMARK(BM_KitSendMessage)->UseRealTime();

void BM_PlainQueue(benchmark::State& state)
{
    PlainQueue queue;
    BMessage m = frame_message();
    int64 sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; i++)
            queue.Push(new BMessage(m));
        sent += kBatch;
        while (queue.received.load(std::memory_order_acquire) < sent) {
        }
    }
    state.SetItemsProcessed(sent);
}
BENCHMARK(BM_PlainQueue)->UseRealTime();

void BM_KitRoundTrip(benchmark::State& state)
{
    auto* looper = new CountingLooper();
    looper->Run();
    BMessenger target(looper);
    BMessage ask('ggui');
    for (auto _ : state) {
        BMessage reply;
        target.SendMessage(&ask, &reply);
        benchmark::DoNotOptimize(reply.what);
    }
    looper->Lock();
    looper->Quit();
}
BENCHMARK(BM_KitRoundTrip)->UseRealTime();

void BM_PlainRoundTrip(benchmark::State& state)
{
    std::mutex mutex;
    std::condition_variable changed;
    std::promise<uint32>* pending = nullptr;
    bool done = false;
    std::thread server([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return pending != nullptr || done; });
            if (done)
                return;
            // Answered and cleared under one hold of the mutex: the client, woken by the answer,
            // cannot store its next promise before the old pointer is gone.
            pending->set_value('RPLY');
            pending = nullptr;
        }
    });
    for (auto _ : state) {
        std::promise<uint32> answer;
        std::future<uint32> result = answer.get_future();
        {
            std::lock_guard<std::mutex> guard(mutex);
            pending = &answer;
        }
        changed.notify_one();
        benchmark::DoNotOptimize(result.get());
    }
    {
        std::lock_guard<std::mutex> guard(mutex);
        done = true;
    }
    changed.notify_one();
    server.join();
}
BENCHMARK(BM_PlainRoundTrip)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
