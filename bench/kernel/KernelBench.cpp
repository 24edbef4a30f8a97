// Mailbox ping-pong against a mutex and condition variable ping-pong,
// BLocker against std::recursive_mutex, and how late snooze_until wakes.

#include <benchmark/benchmark.h>

#include <Locker.h>
#include <OS.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

// Sends each value back to the thread it came from. A message code other than 0 ends the thread.
int32 echo(void*)
{
    for (;;) {
        thread_id sender;
        int32 value = 0;
        int32 code = receive_data(&sender, &value, sizeof(value));
        if (code != 0)
            return 0;
        send_data(sender, 0, &value, sizeof(value));
    }
}

void BM_MailboxRoundTrip(benchmark::State& state)
{
    thread_id peer = spawn_thread(echo, "echo", B_NORMAL_PRIORITY, nullptr);
    resume_thread(peer);
    int32 value = 1;
    for (auto _ : state) {
        send_data(peer, 0, &value, sizeof(value));
        thread_id sender;
        receive_data(&sender, &value, sizeof(value));
    }
    // Code 1 makes echo return, so the wait ends.
    send_data(peer, 1, nullptr, 0);
    wait_for_thread(peer, nullptr);
}
// Real time, because half of the round trip happens on the other thread and this one sleeps
// meanwhile.
BENCHMARK(BM_MailboxRoundTrip)->UseRealTime();

void BM_CondVarRoundTrip(benchmark::State& state)
{
    std::mutex lock;
    std::condition_variable changed;
    // 1 while the peer has to act, 0 while the benchmark has. Like done, it is touched only under
    // the lock.
    int turn = 0;
    bool done = false;
    std::thread peer([&] {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            // Waiting releases the lock, which lets the other side take its turn.
            changed.wait(guard, [&] { return turn == 1 || done; });
            if (done)
                return;
            turn = 0;
            changed.notify_all();
        }
    });
    for (auto _ : state) {
        std::unique_lock<std::mutex> guard(lock);
        turn = 1;
        changed.notify_all();
        changed.wait(guard, [&] { return turn == 0; });
    }
    {
        // The block frees the lock before the join; the peer must retake it to see done, and would
        // otherwise never finish.
        std::lock_guard<std::mutex> guard(lock);
        done = true;
    }
    changed.notify_all();
    peer.join();
}
BENCHMARK(BM_CondVarRoundTrip)->UseRealTime();

void BM_LockerUncontended(benchmark::State& state)
{
    BLocker locker;
    for (auto _ : state) {
        locker.Lock();
        locker.Unlock();
    }
}
BENCHMARK(BM_LockerUncontended);

void BM_RecursiveMutexUncontended(benchmark::State& state)
{
    std::recursive_mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        mutex.unlock();
    }
}
BENCHMARK(BM_RecursiveMutexUncontended);

// Reports the median and worst lateness of a 1 ms absolute-deadline sleep.
void BM_SnoozeUntilLateness(benchmark::State& state)
{
    std::vector<bigtime_t> lateUs;
    for (auto _ : state) {
        // system_time counts microseconds, so 1000 is 1 ms ahead.
        bigtime_t deadline = system_time() + 1000;
        snooze_until(deadline, B_SYSTEM_TIMEBASE);
        lateUs.push_back(system_time() - deadline);
    }
    // Sorted, the 500 samples have their median at index 250 and the worst at the end.
    std::sort(lateUs.begin(), lateUs.end());
    state.counters["median_late_us"] = double(lateUs[lateUs.size() / 2]);
    state.counters["max_late_us"] = double(lateUs.back());
}
// The fixed count also ensures there are samples to index.
BENCHMARK(BM_SnoozeUntilLateness)->Iterations(500)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
