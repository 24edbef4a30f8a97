#pragma once
// A few threads that share out one piece of work split into parts: a
// parallel-for for work too large for one core to finish in time, such as
// the rows of a 4K frame. The threads are made once and sleep between runs;
// a run allocates nothing.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "OS.h"

class BWorkerPool
{
public:
    typedef void (*part_func)(void* data, int32 part, int32 thread);

    // threads counts the caller of Run too: threads - 1 are made, at
    // `priority`. Fewer than 1 counts as 1.
    BWorkerPool(int32 threads, int32 priority = B_DISPLAY_PRIORITY);
    // Ends and joins the threads; no Run may be going on.
    ~BWorkerPool();
    BWorkerPool(const BWorkerPool&) = delete;
    BWorkerPool& operator=(const BWorkerPool&) = delete;

    // The process's own pool, made on first use and never destroyed, with
    // as many threads as the process may use cores, and at most kMaxThreads.
    static BWorkerPool* Default();
    static constexpr int32 kMaxThreads = 8;

    // How many threads take part in a run, the caller included: the
    // `thread` numbers a part is given are below this.
    int32 CountThreads() const { return fThreadCount; }

    // Calls work(data, part, thread) for every part from 0 to parts - 1 and
    // returns when all have returned. The calling thread takes parts too, so
    // the run goes on even while the pool's threads wait for a core. Two
    // parts running at the same time have different thread numbers, so a
    // part may use scratch memory of its thread's own. A run asked for while
    // another is going on (from another thread, or from inside a part) is
    // done by its caller alone, as thread 0, or as the pool thread's own
    // number when a pool thread asks.
    void Run(int32 parts, part_func work, void* data);

private:
    struct Seat {
        BWorkerPool* pool;
        int32 thread;
    };
    static int32 Worker(void* data);
    void Serve(int32 thread);
    // Claims parts of the current run until none is left.
    void TakeParts(part_func work, void* data, int32 parts, int32 thread);

    int32 fThreadCount;
    std::vector<Seat> fSeats;
    std::vector<thread_id> fThreads;
    // Held by the caller of a run for as long as the run lasts.
    std::mutex fRunLock;

    // The run being handed out, under fLock. A thread joins a run only while
    // it is open, and the caller returns only once every thread that joined
    // has left, so no thread touches a run after Run returned.
    std::mutex fLock;
    std::condition_variable fWake;
    std::condition_variable fIdle;
    uint64 fGeneration = 0;
    bool fOpen = false;
    bool fQuit = false;
    int32 fActive = 0;
    part_func fWork = nullptr;
    void* fData = nullptr;
    int32 fParts = 0;
    std::atomic<int32> fNextPart{0};
};
