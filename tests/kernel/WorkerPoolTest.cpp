/*
 * Drives BWorkerPool through its public calls and checks how parts are shared out among threads,
 * and how nested, competing and repeated runs behave. Each test hands a lambda to run(), which
 * passes its address through the pool's function-and-data interface; the parts report into atomics
 * or locked sets that the test reads once the run has returned. Because the lambdas capture the
 * test's locals by reference, everything here relies on Run() returning only after its last part
 * has ended. The file also replaces the global operator new and delete for the whole program, so
 * that one test can count allocations on any thread.
 */
#include <OS.h>
#include <WorkerPool.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace
{

// Allocations made while gCountAllocations is set, by any thread.
std::atomic<bool> gCountAllocations{false};
std::atomic<int64> gAllocations{0};

} // namespace

// The replacements pair malloc with free, which the compiler cannot see
// through operator new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
    // Relaxed order is enough, since the counter carries no other data from one thread to another.
    // The library's default array and nothrow forms of new call this one, so they are counted as
    // well.
    if (gCountAllocations.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for exhausted memory below, while operator
    // new must give a non-null pointer even for size 0.
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

// The compiler may call this form where it knows the object's size, so it has to pair with malloc
// just as the plain one does.
void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}

namespace
{

// The lambda captures nothing and so converts to a plain function pointer; the body travels as the
// data pointer and is cast back to its own type. All threads call the same Body object, so
// whatever it changes must be atomic or locked.
template <class Body> void run(BWorkerPool& pool, int32 parts, Body& body)
{
    pool.Run(
        parts,
        [](void* data, int32 part, int32 thread) { (*static_cast<Body*>(data))(part, thread); },
        &body);
}

// Parts that each wait until `count` of them are running at once.
struct Barrier {
    explicit Barrier(int32 count) : count(count) {}
    // Returns true once `count` parts have arrived, or false after 30 seconds, so a pool that runs
    // too few parts at once fails the test instead of hanging it. `arrived` is never set back, so
    // a Barrier serves one round only.
    bool Arrive()
    {
        std::unique_lock<std::mutex> guard(lock);
        if (++arrived == count)
            changed.notify_all();
        return changed.wait_for(guard, std::chrono::seconds(30),
                                [this] { return arrived >= count; });
    }
    const int32 count;
    int32 arrived = 0;
    std::mutex lock;
    std::condition_variable changed;
};

} // namespace

TEST(WorkerPoolTest, EveryPartRunsOnceWithAThreadNumberOfThePool)
{
    for (int32 threads : {1, 2, 4}) {
        BWorkerPool pool(threads);
        ASSERT_EQ(pool.CountThreads(), threads);
        // Covers an empty run, runs with fewer parts than threads, and runs where each thread has
        // to come back for more.
        for (int32 parts : {0, 1, 2, 7, 100, 1000}) {
            // Atomics can't be moved, so the vector gets its full size here; the counters start at
            // zero.
            std::vector<std::atomic<int32>> runs(parts);
            std::atomic<int32> badThread{0};
            auto body = [&](int32 part, int32 thread) {
                runs[part].fetch_add(1);
                if (thread < 0 || thread >= threads)
                    badThread.fetch_add(1);
            };
            run(pool, parts, body);
            // An exact 1 catches both a part that was skipped (0) and one that was handed out
            // twice (2).
            for (int32 part = 0; part < parts; part++)
                ASSERT_EQ(runs[part].load(), 1) << threads << " threads, part " << part;
            EXPECT_EQ(badThread.load(), 0);
        }
    }
}

// Only every thread taking one part at once, the caller among them, lets the
// parts pass their barrier.
TEST(WorkerPoolTest, PartsRunAtOnceOnEveryThreadTheCallerIncluded)
{
    BWorkerPool pool(4);
    for (int round = 0; round < 20; round++) {
        Barrier barrier(4);
        std::mutex lock;
        std::set<int32> numbers;
        std::set<std::thread::id> threads;
        std::atomic<int32> passed{0};
        auto body = [&](int32, int32 thread) {
            {
                // This lock must be gone before the barrier: a part waiting there with it held
                // would keep the others from ever arriving.
                std::lock_guard<std::mutex> guard(lock);
                numbers.insert(thread);
                threads.insert(std::this_thread::get_id());
            }
            if (barrier.Arrive())
                passed.fetch_add(1);
        };
        run(pool, 4, body);
        // A thread waiting at the barrier can't take a second part, so four passes mean four
        // threads held one part each.
        ASSERT_EQ(passed.load(), 4);
        EXPECT_EQ(numbers, (std::set<int32>{0, 1, 2, 3}));
        EXPECT_EQ(threads.size(), 4u);
        EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u);
    }
}

TEST(WorkerPoolTest, PartsRunningAtOnceNeverShareAThreadNumber)
{
    BWorkerPool pool(4);
    std::vector<std::atomic<int32>> inUse(4);
    std::atomic<int32> shared{0};
    std::atomic<uint64> sink{0};
    auto body = [&](int32 part, int32 thread) {
        // fetch_add returns the value before the addition, so anything but 0 means another running
        // part holds the same number. The number also indexes a vector of four, so it must lie in
        // 0 to 3.
        if (inUse[thread].fetch_add(1) != 0)
            shared.fetch_add(1);
        // Busy work that keeps a part running long enough to overlap with others. Unsigned
        // overflow wraps by definition, and adding the result to `sink` keeps the loop from being
        // optimized away.
        uint64 value = uint64(part);
        for (int i = 0; i < 20000; i++)
            value = value * 6364136223846793005ull + 1442695040888963407ull;
        sink.fetch_add(value);
        inUse[thread].fetch_sub(1);
    };
    for (int round = 0; round < 50; round++)
        run(pool, 64, body);
    EXPECT_EQ(shared.load(), 0);
}

TEST(WorkerPoolTest, RunsReuseTheSameThreadsAndAllocateNothing)
{
    BWorkerPool pool(4);
    std::mutex lock;
    std::set<pid_t> threads;
    std::atomic<int32> done{0};
    auto body = [&](int32, int32) { done.fetch_add(1); };
    // Inserting into the set allocates, so thread ids are gathered in rounds of their own, before
    // counting starts.
    auto record = [&](int32, int32) {
        std::lock_guard<std::mutex> guard(lock);
        threads.insert(gettid());
    };
    for (int round = 0; round < 100; round++)
        run(pool, 16, record);
    // At most four, not exactly four: nothing makes every thread get a part, but threads started
    // anew for each run would show up as more ids.
    EXPECT_LE(threads.size(), 4u);

    // One run with the counted body goes ahead uncounted; with the 200 counted rounds it makes the
    // 201 * 16 = 3216 parts expected at the end.
    run(pool, 16, body);
    gAllocations.store(0);
    gCountAllocations.store(true);
    for (int round = 0; round < 200; round++)
        run(pool, 16, body);
    gCountAllocations.store(false);
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_EQ(done.load(), 201 * 16);
}

// A part that asks for a run of its own gets it done at once, on its own
// thread and under its own number, instead of waiting for its own run.
TEST(WorkerPoolTest, ARunFromInsideAPartIsDoneByThatPart)
{
    BWorkerPool pool(3);
    std::atomic<int32> inner{0};
    std::atomic<int32> wrong{0};
    auto body = [&](int32, int32 thread) {
        const std::thread::id self = std::this_thread::get_id();
        // Compares against the number and thread id of the outer part that started it. 12 outer
        // parts with 5 nested ones each give the 60 expected below.
        auto nested = [&](int32, int32 innerThread) {
            inner.fetch_add(1);
            if (innerThread != thread || std::this_thread::get_id() != self)
                wrong.fetch_add(1);
        };
        run(pool, 5, nested);
    };
    run(pool, 12, body);
    EXPECT_EQ(inner.load(), 60);
    EXPECT_EQ(wrong.load(), 0);
}

// While one caller's run holds the pool, another caller does its own run
// alone, as thread 0, and does not wait for the first.
TEST(WorkerPoolTest, ASecondCallerDoesItsRunAloneWhileThePoolIsBusy)
{
    BWorkerPool pool(2);
    std::mutex lock;
    std::condition_variable changed;
    bool firstStarted = false, secondDone = false;
    auto first = [&](int32 part, int32) {
        if (part != 0)
            return;
        std::unique_lock<std::mutex> guard(lock);
        firstStarted = true;
        changed.notify_all();
        // Waiting releases the lock, which the other thread needs to set secondDone. The time
        // limit keeps the test from hanging if the second caller is made to wait for this run.
        changed.wait_for(guard, std::chrono::seconds(30), [&] { return secondDone; });
    };
    std::set<int32> secondThreads;
    std::set<std::thread::id> secondRunners;
    std::thread other([&] {
        {
            std::unique_lock<std::mutex> guard(lock);
            // Holds the second run back until part 0 of the first is executing, so the pool is
            // certain to be busy.
            changed.wait(guard, [&] { return firstStarted; });
        }
        auto second = [&](int32, int32 thread) {
            secondThreads.insert(thread);
            secondRunners.insert(std::this_thread::get_id());
        };
        run(pool, 8, second);
        std::lock_guard<std::mutex> guard(lock);
        secondDone = true;
        changed.notify_all();
        // Takes out the caller's own id, so whatever is left in the set belongs to a foreign
        // thread.
        secondRunners.erase(std::this_thread::get_id());
    });
    run(pool, 2, first);
    // The sets filled by the second run may be read only after this join.
    other.join();
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(secondThreads, std::set<int32>{0});
    EXPECT_TRUE(secondRunners.empty()) << "parts of the second run ran on other threads";
}

TEST(WorkerPoolTest, TheProcessPoolIsBoundedByTheCores)
{
    BWorkerPool* pool = BWorkerPool::Default();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool, BWorkerPool::Default());
    const int32 cores = int32(sysconf(_SC_NPROCESSORS_ONLN));
    EXPECT_GE(pool->CountThreads(), 1);
    EXPECT_LE(pool->CountThreads(), std::min(cores, BWorkerPool::kMaxThreads));
    std::atomic<int32> done{0};
    auto body = [&](int32, int32) { done.fetch_add(1); };
    run(*pool, 40, body);
    EXPECT_EQ(done.load(), 40);
}

TEST(WorkerPoolTest, PoolsComeAndGoWithTheirThreads)
{
    for (int round = 0; round < 20; round++) {
        BWorkerPool pool(3);
        std::atomic<int32> done{0};
        auto body = [&](int32, int32) { done.fetch_add(1); };
        // Odd rounds destroy a pool that was never given a run, so its threads must also end
        // without having had any work.
        if (round % 2 == 0)
            run(pool, 9, body);
        EXPECT_EQ(done.load(), round % 2 == 0 ? 9 : 0);
    }
}
