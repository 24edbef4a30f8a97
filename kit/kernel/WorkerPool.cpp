/*
 * Splits a job into numbered parts that the calling thread and a fixed set of workers take from a
 * shared atomic counter. Run publishes the job under fLock, wakes workers, takes parts itself and
 * returns once no worker is still inside the job. One job at a time uses the workers; a call that
 * finds them taken, or comes from inside a part, does its parts alone.
 */
#include "WorkerPool.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>

namespace
{

// The pool whose part the current thread is running, and its number there.
thread_local const BWorkerPool* tRunningPool = nullptr;
thread_local int32 tRunningThread = 0;

int32 usable_cores()
{
    cpu_set_t set;
    // The affinity mask gives the cores this thread may use, which can be fewer than are online.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? int32(online) : 1;
}

} // namespace

BWorkerPool::BWorkerPool(int32 threads, int32 priority) : fThreadCount(std::max(threads, int32(1)))
{
    // The seats do not move once the threads hold them.
    fSeats.reserve(fThreadCount);
    // Number 0 belongs to the thread that calls Run, so 4 threads mean 3 workers.
    for (int32 i = 1; i < fThreadCount; i++) {
        fSeats.push_back(Seat{this, i});
        const thread_id thread = spawn_thread(Worker, "worker pool", priority, &fSeats.back());
        if (thread < 0 || resume_thread(thread) != B_OK) {
            // Numbers stay contiguous: the pool has the threads made so far.
            fThreadCount = i;
            break;
        }
        fThreads.push_back(thread);
    }
}

BWorkerPool::~BWorkerPool()
{
    {
        std::lock_guard<std::mutex> guard(fLock);
        fQuit = true;
    }
    fWake.notify_all();
    for (thread_id thread : fThreads)
        wait_for_thread(thread, nullptr);
}

BWorkerPool* BWorkerPool::Default()
{
    static BWorkerPool* pool = new BWorkerPool(std::min(usable_cores(), kMaxThreads));
    return pool;
}

void BWorkerPool::Run(int32 parts, part_func work, void* data)
{
    if (parts <= 0 || work == nullptr)
        return;
    const bool nested = tRunningPool == this;
    // A part that calls Run on its own pool is kept away from fRunLock, which the outer run holds
    // until that part is done.
    if (parts == 1 || fThreadCount == 1 || nested || !fRunLock.try_lock()) {
        const int32 thread = nested ? tRunningThread : 0;
        for (int32 part = 0; part < parts; part++)
            work(data, part, thread);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(fLock);
        fWork = work;
        fData = data;
        fParts = parts;
        fNextPart.store(0, std::memory_order_relaxed);
        fOpen = true;
        fGeneration++;
    }
    // Only as many threads are woken as there are parts for them.
    const int32 wanted = std::min(parts, fThreadCount) - 1;
    // With 3 parts on 8 threads this wakes 2, as the caller takes parts too.
    for (int32 i = 0; i < wanted; i++)
        fWake.notify_one();
    TakeParts(work, data, parts, 0);
    {
        std::unique_lock<std::mutex> guard(fLock);
        // All parts are handed out by now, but some may still run. Closing first keeps late wakers
        // out, so once fActive is 0 no worker uses data any more.
        fOpen = false;
        fIdle.wait(guard, [this] { return fActive == 0; });
    }
    fRunLock.unlock();
}

int32 BWorkerPool::Worker(void* data)
{
    Seat* seat = static_cast<Seat*>(data);
    seat->pool->Serve(seat->thread);
    return B_OK;
}

void BWorkerPool::Serve(int32 thread)
{
    std::unique_lock<std::mutex> guard(fLock);
    // Runs are counted from 1: a thread that starts late still joins the first.
    uint64 joined = 0;
    for (;;) {
        // Without the generation a worker that found no part left would join the same run again
        // while it is still open.
        fWake.wait(guard, [&] { return fQuit || (fOpen && fGeneration != joined); });
        if (fQuit)
            return;
        joined = fGeneration;
        const part_func work = fWork;
        void* const data = fData;
        const int32 parts = fParts;
        fActive++;
        guard.unlock();
        TakeParts(work, data, parts, thread);
        guard.lock();
        if (--fActive == 0)
            fIdle.notify_one();
    }
}

void BWorkerPool::TakeParts(part_func work, void* data, int32 parts, int32 thread)
{
    // Put back at the end, because a part may run another pool's job on this thread.
    const BWorkerPool* outerPool = tRunningPool;
    const int32 outerThread = tRunningThread;
    tRunningPool = this;
    tRunningThread = thread;
    // Relaxed order is enough: the counter only hands out numbers, and fLock has already published
    // the job.
    for (int32 part; (part = fNextPart.fetch_add(1, std::memory_order_relaxed)) < parts;)
        work(data, part, thread);
    tRunningPool = outerPool;
    tRunningThread = outerThread;
}
