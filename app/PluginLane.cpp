/*
 * Hands one job at a time to a worker thread while the caller waits on a condition variable and
 * reads the worker's board. The worker's lock covers the job and the done flag; the board uses
 * atomics, since calls begin and end with that lock free. A compare-and-swap on the board's word
 * settles whether a call returned or was given up, so both sides can't win. After a give-up the
 * lane drops its worker, and the next job starts another.
 */
#include "PluginLane.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "PluginSite.h"

namespace
{

// The low two bits of the board's word are the state, the rest the call's number: call 3 reads 13
// under way, 12 once returned, 14 if given up.
enum : uint64 { kIdle = 0, kInCall = 1, kGivenUp = 2, kStateMask = 3 };

std::atomic<bigtime_t> gHangLimitUs{PluginLane::kHangLimitUs};
std::atomic<int32> gLeftBehind{0};

thread_local PluginLane::Board* tBoard = nullptr;

} // namespace

struct PluginLane::Worker {
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable finished;
    void (*job)(void*) = nullptr;
    void* jobData = nullptr;
    bool done = true;
    bool quit = false;
    Board board;
    thread_id thread = -1;
    // Hands the thread its own hold on this, so that a thread left behind
    // keeps what it uses.
    std::shared_ptr<Worker> self;
};

void PluginLane::Board::Begin(PluginSite* site, PluginSlot slot)
{
    fSite.store(site, std::memory_order_relaxed);
    fSlot.store(slot, std::memory_order_relaxed);
    fSince.store(system_time(), std::memory_order_relaxed);
    // Stored last, with release, so a waiter that acquires this word also sees the site, slot and
    // time above.
    fWord.store((++fCalls << 2) | kInCall, std::memory_order_release);
}

bool PluginLane::Board::End()
{
    uint64 expected = (fCalls << 2) | kInCall;
    return fWord.compare_exchange_strong(expected, (fCalls << 2) | kIdle,
                                         std::memory_order_acq_rel);
}

bool PluginLane::Board::InCall(bigtime_t* since) const
{
    if ((fWord.load(std::memory_order_acquire) & kStateMask) != kInCall)
        return false;
    *since = fSince.load(std::memory_order_relaxed);
    return true;
}

bool PluginLane::Board::GiveUp(bigtime_t limitUs, PluginSite** site, PluginSlot* slot)
{
    uint64 word = fWord.load(std::memory_order_acquire);
    if ((word & kStateMask) != kInCall)
        return false;
    if (system_time() - fSince.load(std::memory_order_relaxed) < limitUs)
        return false;
    *site = fSite.load(std::memory_order_relaxed);
    *slot = fSlot.load(std::memory_order_relaxed);
    // Fails if the call returned (or another began) since the word was read.
    return fWord.compare_exchange_strong(word, (word & ~kStateMask) | kGivenUp,
                                         std::memory_order_acq_rel);
}

PluginLane::PluginLane(const char* name, int32 priority) : fName(name), fPriority(priority) {}

PluginLane::~PluginLane()
{
    if (fWorker == nullptr)
        return;
    {
        // Set under the lock, or the worker could miss the wake between testing its condition and
        // going to sleep.
        std::lock_guard<std::mutex> guard(fWorker->lock);
        fWorker->quit = true;
    }
    fWorker->wake.notify_all();
    status_t exitValue;
    wait_for_thread(fWorker->thread, &exitValue);
}

bigtime_t PluginLane::HangLimit()
{
    return gHangLimitUs.load(std::memory_order_relaxed);
}

void PluginLane::SetHangLimit(bigtime_t limitUs)
{
    gHangLimitUs.store(limitUs, std::memory_order_relaxed);
}

int32 PluginLane::LeftBehind()
{
    return gLeftBehind.load();
}

PluginLane::Board* PluginLane::CurrentBoard()
{
    return tBoard;
}

void PluginLane::StayBehind()
{
    // Returning would carry on with a job whose closure belongs to a waiter that has moved on.
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(24));
}

void PluginLane::StartWorker()
{
    auto worker = std::make_shared<Worker>();
    // A deliberate cycle that lasts until the thread takes its own share; a failed start has to
    // break it here.
    worker->self = worker;
    worker->thread = spawn_thread(WorkerLoop, fName, fPriority, worker.get());
    if (worker->thread < 0 || resume_thread(worker->thread) != B_OK) {
        worker->self.reset();
        return;
    }
    fWorker = worker;
}

int32 PluginLane::WorkerLoop(void* data)
{
    std::shared_ptr<Worker> worker = static_cast<Worker*>(data)->self;
    worker->self.reset();
    tBoard = &worker->board;
    std::unique_lock<std::mutex> lock(worker->lock);
    for (;;) {
        worker->wake.wait(lock, [&] { return worker->job != nullptr || worker->quit; });
        if (worker->job == nullptr)
            return 0;
        void (*job)(void*) = worker->job;
        void* jobData = worker->jobData;
        worker->job = nullptr;
        // The job runs unlocked because the waiter must retake the lock to time out; held through
        // a hung call, it would block the give-up too.
        lock.unlock();
        job(jobData);
        lock.lock();
        worker->done = true;
        worker->finished.notify_all();
    }
}

bool PluginLane::RunJob(void (*job)(void*), void* data)
{
    fHungSite = nullptr;
    if (fWorker == nullptr)
        StartWorker();
    if (fWorker == nullptr) {
        // No thread for the calls: they are made here, guarded but unwatched.
        job(data);
        return true;
    }
    // This second hold keeps the mutex alive after fWorker is reset below.
    std::shared_ptr<Worker> worker = fWorker;
    std::unique_lock<std::mutex> lock(worker->lock);
    worker->job = job;
    worker->jobData = data;
    worker->done = false;
    worker->wake.notify_one();
    for (;;) {
        const bigtime_t limit = HangLimit();
        bigtime_t since = 0;
        // With a limit of 2000 ms, a call begun 1500 ms ago is given 500 ms more. With no call
        // under way the wait is the full limit, and one that began meanwhile is too young for
        // GiveUp, so the loop waits out its remainder.
        const bigtime_t wakeAt =
            worker->board.InCall(&since) ? since + limit : system_time() + limit;
        worker->finished.wait_for(
            lock, std::chrono::microseconds(std::max<bigtime_t>(wakeAt - system_time(), 0)),
            [&] { return worker->done; });
        if (worker->done)
            return true;
        PluginSite* site = nullptr;
        PluginSlot slot;
        if (!worker->board.GiveUp(limit, &site, &slot))
            continue;
        lock.unlock();
        fWorker.reset();
        gLeftBehind++;
        fHungSite = site;
        if (site != nullptr)
            site->Fail(std::string("it hangs in its ") + slot_name(slot) +
                       " call: it has not returned for " + std::to_string(limit / 1000) + " ms");
        return false;
    }
}
