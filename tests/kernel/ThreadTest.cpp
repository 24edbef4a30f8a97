/*
 * Tests the life of a thread: spawn_thread creates it suspended, resume_thread starts it, and
 * wait_for_thread collects its exit value and retires the id, so later calls on it give
 * B_BAD_THREAD_ID. The thread functions get one void pointer, which carries either a number or
 * atomic flags that keep the thread running until the test lets it go. Threads made by std::thread
 * have ids too and can be waited for.
 */
#include <OS.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace
{

int32 return_argument(void* data)
{
    // The pointer is the number itself, so no memory has to outlive the spawn. Going through
    // intptr_t keeps the sign, as the test with -1234 needs.
    return int32(reinterpret_cast<intptr_t>(data));
}

// Lives on the test's stack, so a thread using it must have ended before the test returns.
struct Start {
    std::atomic<bool> started{false};
    std::atomic<bool> mayEnd{false};
};

// Notes that it runs, then stays running until the test lets it end.
int32 record_start(void* data)
{
    auto* start = static_cast<Start*>(data);
    start->started.store(true);
    while (!start->mayEnd.load())
        snooze(500);
    return 0;
}

int32 wait_for_release(void* data)
{
    auto* release = static_cast<std::atomic<bool>*>(data);
    while (!release->load())
        snooze(500);
    // Differs from the 0 that exitValue starts with in the kill test, so the check there shows a
    // value really arrived.
    return 5;
}

} // namespace

TEST(ThreadTest, SpawnedThreadWaitsForResumeAndReturnsItsExitValue)
{
    Start start;
    thread_id thread = spawn_thread(record_start, "starter", B_NORMAL_PRIORITY, &start);
    ASSERT_GT(thread, 0);
    // Allows 20 milliseconds in which a thread that started by itself would set the flag.
    snooze(20000);
    EXPECT_FALSE(start.started);
    EXPECT_EQ(resume_thread(thread), B_OK);
    // Running, it cannot be resumed again; it has not ended yet.
    EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_STATE);
    start.mayEnd = true;
    status_t exitValue = -1;
    EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
    EXPECT_TRUE(start.started);
    EXPECT_EQ(exitValue, 0);

    thread = spawn_thread(return_argument, "value", B_DISPLAY_PRIORITY,
                          reinterpret_cast<void*>(intptr_t(-1234)));
    ASSERT_GT(thread, 0);
    ASSERT_EQ(resume_thread(thread), B_OK);
    EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
    EXPECT_EQ(exitValue, -1234);
    // The first wait used up the id, so a second wait fails instead of giving -1234 again.
    EXPECT_EQ(wait_for_thread(thread, &exitValue), B_BAD_THREAD_ID);
    EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_ID);
}

TEST(ThreadTest, WaitingResumesAThreadThatWasNeverStarted)
{
    thread_id thread = spawn_thread(return_argument, "lazy", B_NORMAL_PRIORITY,
                                    reinterpret_cast<void*>(intptr_t(9)));
    status_t exitValue = 0;
    // There was no resume_thread before this, so without a resume of its own the wait would last
    // for ever.
    EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
    EXPECT_EQ(exitValue, 9);
}

TEST(ThreadTest, RejectsBadArguments)
{
    EXPECT_LT(spawn_thread(nullptr, "none", B_NORMAL_PRIORITY, nullptr), 0);
    EXPECT_EQ(resume_thread(-5), B_BAD_THREAD_ID);
    EXPECT_EQ(wait_for_thread(999999, nullptr), B_BAD_THREAD_ID);
    // A thread that waits for itself could not end, so the call is refused.
    EXPECT_EQ(wait_for_thread(find_thread(nullptr), nullptr), B_NOT_ALLOWED);
    EXPECT_EQ(rename_thread(999999, "x"), B_BAD_THREAD_ID);
    EXPECT_EQ(set_thread_priority(999999, 10), B_BAD_THREAD_ID);
}

TEST(ThreadTest, KillCannotStopALiveThread)
{
    std::atomic<bool> release{false};
    thread_id thread = spawn_thread(wait_for_release, "victim", B_DISPLAY_PRIORITY, &release);
    ASSERT_EQ(resume_thread(thread), B_OK);
    // The refusal leaves the thread as it was: once released, it still returns its own 5.
    EXPECT_EQ(kill_thread(thread), B_NOT_ALLOWED);
    release = true;
    status_t exitValue = 0;
    EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
    EXPECT_EQ(exitValue, 5);
    EXPECT_EQ(kill_thread(thread), B_BAD_THREAD_ID);
    EXPECT_EQ(kill_thread(-1), B_BAD_THREAD_ID);
}

TEST(ThreadTest, KillEndsAThreadThatNeverRan)
{
    Start start;
    thread_id thread = spawn_thread(record_start, "never", B_NORMAL_PRIORITY, &start);
    // The thread was not resumed, so it can be ended. Its id stays good for one wait, which
    // reports B_INTERRUPTED as the exit value.
    EXPECT_EQ(kill_thread(thread), B_OK);
    status_t exitValue = 0;
    EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
    EXPECT_EQ(exitValue, B_INTERRUPTED);
    EXPECT_FALSE(start.started);
}

TEST(ThreadTest, FindsThreadsByNameAndGivesForeignThreadsIds)
{
    thread_id self = find_thread(nullptr);
    EXPECT_GT(self, 0);
    EXPECT_EQ(find_thread(nullptr), self);

    thread_id foreign = -1;
    // This thread did not come from spawn_thread, yet it gets an id of its own when it asks.
    std::thread other([&] { foreign = find_thread(nullptr); });
    other.join();
    EXPECT_GT(foreign, 0);
    EXPECT_NE(foreign, self);

    std::atomic<bool> release{false};
    thread_id named = spawn_thread(wait_for_release, "Graphics Pipeline", 15, &release);
    EXPECT_EQ(find_thread("Graphics Pipeline"), named);
    EXPECT_EQ(rename_thread(named, "Renamed"), B_OK);
    EXPECT_EQ(find_thread("Renamed"), named);
    EXPECT_EQ(find_thread("Graphics Pipeline"), B_NAME_NOT_FOUND);
    // The result is the priority before the change, the 15 given to spawn_thread.
    EXPECT_EQ(set_thread_priority(named, B_NORMAL_PRIORITY), 15);
    release = true;
    // The thread is still suspended here. The wait starts it, and with release already true it
    // ends without looping.
    EXPECT_EQ(wait_for_thread(named, nullptr), B_OK);
    EXPECT_EQ(find_thread("Renamed"), B_NAME_NOT_FOUND);
}

TEST(ThreadTest, IdsAreNeverReused)
{
    std::set<thread_id> seen;
    for (int i = 0; i < 50; i++) {
        thread_id thread = spawn_thread(return_argument, "short", B_NORMAL_PRIORITY, nullptr);
        ASSERT_GT(thread, 0);
        // insert gives false for a value already in the set, so an id handed out again after its
        // thread ended fails here.
        EXPECT_TRUE(seen.insert(thread).second);
        ASSERT_EQ(resume_thread(thread), B_OK);
        ASSERT_EQ(wait_for_thread(thread, nullptr), B_OK);
    }
}

TEST(ThreadTest, WaitsForAThreadItDidNotSpawn)
{
    std::atomic<thread_id> id{0};
    std::atomic<bool> release{false};
    std::thread foreign([&] {
        id = find_thread(nullptr);
        while (!release)
            snooze(500);
    });
    // 0 means that the foreign thread has not stored its id yet; a wait on it would ask for the
    // wrong thread.
    while (id == 0)
        snooze(100);
    // Another thread has to set release, because this one is blocked in wait_for_thread.
    std::thread releaser([&] {
        snooze(20000);
        release = true;
    });
    status_t exitValue = -1;
    EXPECT_EQ(wait_for_thread(id, &exitValue), B_OK);
    // A std::thread function returns no value, so the wait reports B_OK.
    EXPECT_EQ(exitValue, B_OK);
    // The wait does not replace join: destroying a std::thread that is still joinable terminates
    // the program.
    foreign.join();
    releaser.join();
    EXPECT_EQ(kill_thread(id), B_BAD_THREAD_ID);
}
