/*
 * Drives BChildTasks::Run through the run helper, which collects the callback's index and result
 * pairs as they arrive. The task functions execute in child processes, so they hand text back
 * through BChildTasks::Write and can share counters with the test only through a shared mapping.
 * The constructor takes, in order, how many children may run at once, the time limit in
 * microseconds and the number of output bytes kept for a task.
 */
#include <ChildTasks.h>
#include <OS.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

typedef BChildTasks::Result Result;

// Holds a copy of the callback's arguments, so the test can look at the result after Run has
// returned.
struct Reported {
    int32 index;
    Result result;
};

// A callback that returns false stops the run, so stopAfter is the last index reported. The
// default of -1 matches no index and lets every task report.
std::vector<Reported> run(const BChildTasks& tasks, int32 count, BChildTasks::task_func task,
                          void* data = nullptr, int32 stopAfter = -1)
{
    std::vector<Reported> reported;
    tasks.Run(count, task, data, [&](int32 index, Result& result) {
        reported.push_back({index, result});
        return index != stopAfter;
    });
    return reported;
}

void write_index(int32 index, void*)
{
    const std::string text = "task " + std::to_string(index);
    BChildTasks::Write(text.data(), text.size());
}

// What each index does, by index.
void misbehave(int32 index, void*)
{
    // Written ahead of the switch, so the test can check that output survives a kill or a time-out
    // as well as a normal return.
    BChildTasks::Write("started", 7);
    switch (index) {
    case 0:
        return;
    // _exit skips the exit handlers and exit runs them. Both pass 3, yet the test expects kExited
    // for this case and kExitCalled for the next.
    case 1:
        _exit(3);
    case 2:
        exit(3);
    case 3:
        raise(SIGKILL);
        break;
    case 4:
        // pause returns after a handled signal, so the loop keeps the child hanging until its time
        // limit.
        for (;;)
            pause();
    }
}

} // namespace

TEST(ChildTasksTest, EachTaskRunsInAChildAndIsReportedInOrder)
{
    // Seven tasks share three slots, so children may end out of turn; index i must still be
    // reported at position i.
    BChildTasks tasks(3, 5000000, 1024);
    std::vector<Reported> reported = run(tasks, 7, write_index);
    ASSERT_EQ(reported.size(), 7u);
    for (int32 i = 0; i < 7; i++) {
        EXPECT_EQ(reported[i].index, i);
        EXPECT_EQ(reported[i].result.ending, Result::kFinished);
        EXPECT_EQ(reported[i].result.output, "task " + std::to_string(i));
    }
}

TEST(ChildTasksTest, EachEndingIsToldApart)
{
    BChildTasks tasks(5, 300000, 1024);
    std::vector<Reported> reported = run(tasks, 5, misbehave);
    ASSERT_EQ(reported.size(), 5u);
    const Result::Ending endings[] = {Result::kFinished, Result::kExited, Result::kExitCalled,
                                      Result::kKilled, Result::kTimedOut};
    for (int32 i = 0; i < 5; i++) {
        EXPECT_EQ(reported[i].result.ending, endings[i]) << i;
        EXPECT_EQ(reported[i].result.output, "started") << i;
    }
    EXPECT_EQ(reported[1].result.code, 3);
    EXPECT_EQ(reported[3].result.code, SIGKILL);
}

TEST(ChildTasksTest, OutputIsCutAtTheLimit)
{
    BChildTasks tasks(1, 5000000, 10);
    std::vector<Reported> reported = run(tasks, 1, [](int32, void*) {
        // Far more than the 10 bytes kept. The child must still get through its write, since the
        // expected ending is kFinished and not a time-out.
        const std::string text(100000, 'x');
        BChildTasks::Write(text.data(), text.size());
    });
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].result.output, std::string(10, 'x'));
    EXPECT_TRUE(reported[0].result.outputCut);
    EXPECT_EQ(reported[0].result.ending, Result::kFinished);
}

// The hanging child after the stop is killed, not waited for until its limit.
TEST(ChildTasksTest, AStopEndsTheChildrenStillRunning)
{
    BChildTasks tasks(2, 60000000, 1024);
    const bigtime_t start = system_time();
    std::vector<Reported> reported = run(
        tasks, 4,
        [](int32 index, void*) {
            if (index > 0)
                for (;;)
                    pause();
        },
        nullptr, 0);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].result.ending, Result::kFinished);
    // Waiting out a hanging child would take the full 60 seconds, twice what is allowed here.
    EXPECT_LT(system_time() - start, 30000000);
}

TEST(ChildTasksTest, NoMoreThanTheBoundRunAtOnce)
{
    struct Counts {
        std::atomic<int> running;
        std::atomic<int> most;
    };
    // With a private mapping each child would count in its own copy, and the parent would read
    // zeros.
    void* shared =
        mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* counts = new (shared) Counts{{0}, {0}};
    BChildTasks tasks(2, 5000000, 16);
    run(
        tasks, 8,
        [](int32, void* data) {
            auto* counts = static_cast<Counts*>(data);
            int now = ++counts->running;
            int most = counts->most.load();
            // A failed exchange reloads most, so the loop ends once the stored maximum is at least
            // now.
            while (now > most && !counts->most.compare_exchange_weak(most, now)) {
            }
            usleep(20000);
            counts->running--;
        },
        counts);
    EXPECT_GE(counts->most.load(), 1);
    EXPECT_LE(counts->most.load(), 2);
    munmap(shared, sizeof(Counts));
}

TEST(ChildTasksTest, AChildKeepsNoneOfTheParentsFiles)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    int fds[2] = {ends[0], ends[1]};
    BChildTasks tasks(1, 5000000, 16);
    std::vector<Reported> reported = run(
        tasks, 1,
        [](int32, void* data) {
            const int* fds = static_cast<const int*>(data);
            // F_GETFD fails on a closed descriptor, so one end left open is enough to report
            // "open".
            const bool open = fcntl(fds[0], F_GETFD) >= 0 || fcntl(fds[1], F_GETFD) >= 0;
            BChildTasks::Write(open ? "open" : "closed", open ? 4 : 6);
        },
        fds);
    close(ends[0]);
    close(ends[1]);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].result.output, "closed");
}
