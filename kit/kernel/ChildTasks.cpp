/*
 * Runs numbered tasks in forked children, several at a time, and collects what each writes through
 * a pipe of its own. Run is a single loop in the parent: start children up to the limit, wait for
 * output or the next deadline, read the pipes, collect the children that ended, then report
 * results in order of index. A child's pipe has to close before its exit status is asked for, so
 * its output is complete by then.
 */
#include "ChildTasks.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "OS.h"

namespace
{

// The status a child ends with when its task called exit: the atexit
// handler registered last runs first and ends the child there.
const int kExitCalledStatus = 251;

// The child's end of its pipe; -1 in the parent.
int gChildOutput = -1;

// While a child has stopped writing but has not ended yet, how often it is
// looked at again.
const bigtime_t kReapIntervalUs = 200;

void end_child_at_exit()
{
    // Ends the child without running the exit handlers it inherited from the parent.
    _exit(kExitCalledStatus);
}

// Descriptors 0 to 2 stay open as well. With keep at 7, this closes 3 to 6 and everything from 8
// up, including the parent's ends of other children's pipes.
void close_all_but(int keep)
{
    if (keep > 3)
        close_range(3, keep - 1, 0);
    if (close_range(keep + 1, ~0U, 0) == 0)
        return;
    // Kernels before close_range: the usual range of descriptors is enough.
    for (int fd = keep + 1; fd < 4096; fd++)
        close(fd);
}

[[noreturn]] void run_child(int output, BChildTasks::task_func task, int32 index, void* data)
{
    // In a group of its own, so that a time-out also ends what it started.
    setpgid(0, 0);
    close_all_but(output);
    gChildOutput = output;
    atexit(end_child_at_exit);
    task(index, data);
    // Does not flush stdio, so text the task leaves in a buffer is lost.
    _exit(0);
}

struct Child {
    int32 index = -1;
    pid_t pid = -1;
    int output = -1;
    bigtime_t deadline = 0;
    bool ended = false;
    BChildTasks::Result result;
};

void finish_from_status(Child& child, int status)
{
    child.ended = true;
    BChildTasks::Result& result = child.result;
    // A time-out already recorded wins over whatever the status says.
    if (result.ending == BChildTasks::Result::kTimedOut)
        return;
    if (WIFSIGNALED(status)) {
        result.ending = BChildTasks::Result::kKilled;
        result.code = WTERMSIG(status);
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        result.ending = BChildTasks::Result::kFinished;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kExitCalledStatus) {
        result.ending = BChildTasks::Result::kExitCalled;
    } else {
        result.ending = BChildTasks::Result::kExited;
        result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
}

void kill_child(Child& child)
{
    // The group takes along what the child started. The second kill reaches a child that has not
    // yet got as far as making its group. SIGKILL cannot be caught, so the wait that follows is
    // for the child's end alone.
    kill(-child.pid, SIGKILL);
    kill(child.pid, SIGKILL);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    child.result.ending = BChildTasks::Result::kTimedOut;
    child.ended = true;
}

void close_output(Child& child)
{
    if (child.output >= 0)
        close(child.output);
    child.output = -1;
}

// Reads what is there; true once the child has closed its end.
bool drain(Child& child, size_t limit)
{
    char buffer[65536];
    for (;;) {
        ssize_t got = read(child.output, buffer, sizeof(buffer));
        if (got > 0) {
            std::string& output = child.result.output;
            // Output over the limit is still read, then dropped, or the child would block on a
            // full pipe. With a limit of 100 and 90 bytes stored, a read of 30 adds 10 and marks
            // the output as cut.
            size_t room = limit - std::min(limit, output.size());
            output.append(buffer, std::min(size_t(got), room));
            if (size_t(got) > room)
                child.result.outputCut = true;
            continue;
        }
        if (got == 0)
            return true;
        if (errno == EINTR)
            continue;
        // EAGAIN means the pipe is empty but still open; any other error counts as closed.
        return errno != EAGAIN;
    }
}

} // namespace

BChildTasks::BChildTasks(int32 parallel, bigtime_t timeLimitUs, size_t outputLimit)
    : fParallel(std::max<int32>(1, parallel)), fTimeLimitUs(timeLimitUs), fOutputLimit(outputLimit)
{
}

// Does nothing in the parent, where there is no pipe. A write may take only part of the bytes,
// hence the loop; on an error the rest is dropped.
void BChildTasks::Write(const void* bytes, size_t size)
{
    const char* next = static_cast<const char*>(bytes);
    while (size > 0 && gChildOutput >= 0) {
        ssize_t written = write(gChildOutput, next, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        next += written;
        size -= size_t(written);
    }
}

void BChildTasks::Run(int32 count, task_func task, void* data, const result_func& done) const
{
    std::vector<Child> children(std::max<int32>(count, 0));
    int32 nextToStart = 0;
    int32 nextToReport = 0;
    int32 running = 0;
    bool stopped = false;

    auto start = [&](int32 index) {
        Child& child = children[index];
        child.index = index;
        int ends[2];
        // The parent's buffers are emptied first: a child that flushed them
        // would print what the parent already had on its way out.
        fflush(nullptr);
        // If the pipe or the fork fails, the child counts as ended without ever running. It keeps
        // a pid of -1 and its default result, and is still reported in its turn.
        if (pipe2(ends, O_CLOEXEC) != 0) {
            child.ended = true;
            return;
        }
        pid_t pid = fork();
        if (pid == 0) {
            close(ends[0]);
            run_child(ends[1], task, index, data);
        }
        // The parent must not keep the writing end, or the pipe would never read as closed.
        close(ends[1]);
        if (pid < 0) {
            close(ends[0]);
            child.ended = true;
            return;
        }
        fcntl(ends[0], F_SETFL, O_NONBLOCK);
        child.pid = pid;
        child.output = ends[0];
        child.deadline = system_time() + fTimeLimitUs;
        running++;
    };

    while (nextToReport < count) {
        while (!stopped && running < fParallel && nextToStart < count)
            start(nextToStart++);

        std::vector<pollfd> watched;
        std::vector<Child*> watchedChildren;
        bigtime_t soonest = B_INFINITE_TIMEOUT;
        bool reaping = false;
        for (Child& child : children) {
            if (child.pid < 0 || child.ended)
                continue;
            soonest = std::min(soonest, child.deadline);
            if (child.output >= 0) {
                watched.push_back({child.output, POLLIN, 0});
                watchedChildren.push_back(&child);
            } else {
                // There is no pipe left to wake the poll for this child, so the wait is cut short
                // to look at it again soon.
                reaping = true;
            }
        }
        if (running > 0) {
            bigtime_t wait = soonest - system_time();
            if (reaping)
                wait = std::min(wait, kReapIntervalUs);
            // A deadline already past gives 0, a poll that returns at once, and no wait exceeds a
            // second. 250000 us becomes 0 s and 250000000 ns.
            const bigtime_t timeoutUs = std::clamp<bigtime_t>(wait, 0, 1000000);
            const timespec timeout{time_t(timeoutUs / 1000000), long(timeoutUs % 1000000) * 1000};
            ppoll(watched.data(), watched.size(), &timeout, nullptr);
        }

        for (size_t i = 0; i < watched.size(); i++) {
            Child& child = *watchedChildren[i];
            if (watched[i].revents == 0)
                continue;
            if (drain(child, fOutputLimit))
                close_output(child);
        }
        const bigtime_t now = system_time();
        for (Child& child : children) {
            if (child.pid < 0 || child.ended)
                continue;
            int status = 0;
            // While the pipe is open this yields 0, which matches no child, so only the deadline
            // can end it.
            pid_t reaped = child.output < 0 ? waitpid(child.pid, &status, WNOHANG) : 0;
            if (reaped == child.pid) {
                finish_from_status(child, status);
            } else if (reaped < 0 && errno == ECHILD) {
                // The child was already collected elsewhere, so its status is unknown and reported
                // as -1.
                child.ended = true;
                child.result.ending = Result::kExited;
                child.result.code = -1;
            } else if (now >= child.deadline) {
                close_output(child);
                kill_child(child);
            }
            if (child.ended)
                running--;
        }

        // Children end in any order but are reported by index: if task 1 ends first, its result
        // waits for task 0. Once done returns false, nothing more is started or reported.
        while (!stopped && nextToReport < count && children[nextToReport].ended) {
            stopped = !done(nextToReport, children[nextToReport].result);
            nextToReport++;
        }
        if (stopped)
            break;
    }

    // After a stop, children still running are killed and waited for, so none outlives the call.
    for (Child& child : children) {
        if (child.pid >= 0 && !child.ended) {
            close_output(child);
            kill_child(child);
        }
        close_output(child);
    }
}
