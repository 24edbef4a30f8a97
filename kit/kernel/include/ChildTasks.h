#pragma once
// Work done in short-lived child processes forked from this one, so that
// whatever the work does (crash, hang, end its process, run away with
// memory) harms only its child. Each child writes its findings back through
// a pipe, and is killed when it is not done within the time limit.
//
// A child has one thread, the one that forked, while the other threads'
// locks stay as they were at the fork, perhaps held for ever. So a task does
// only what cannot wait for them: async-signal-safe calls, guarded calls,
// loading add-ons (the C library makes its loader and its allocator usable
// in the child of a fork), and Write. The child keeps standard input, output
// and error and its pipe; every other file descriptor is closed before the
// task runs, so nothing it does reaches the parent's files or connections.
// It ends with _exit, running no atexit handler and flushing no buffer of
// the parent's.

#include <functional>
#include <string>

#include "SupportDefs.h"

class BChildTasks
{
public:
    struct Result {
        enum Ending {
            kFinished,   // the task returned
            kExitCalled, // the task called exit
            kExited,     // the child ended with _exit; code is its status
            kKilled,     // a signal ended the child; code is the signal
            kTimedOut,   // killed at the time limit
            kNotStarted, // no child could be forked
        };
        Ending ending = kNotStarted;
        int32 code = 0;
        std::string output; // what the child wrote, cut at the output limit
        bool outputCut = false;
    };

    // Runs in the child: task(index, data).
    typedef void (*task_func)(int32 index, void* data);
    // Called in index order as results become known; false stops the run:
    // the children of later indices are killed, and no more are started.
    typedef std::function<bool(int32 index, Result& result)> result_func;

    // At most `parallel` children at a time, each killed after timeLimitUs
    // and cut off after outputLimit bytes.
    BChildTasks(int32 parallel, bigtime_t timeLimitUs, size_t outputLimit);

    // Forks one child per index in [0, count); returns once every result was
    // handed to done (or the run was stopped).
    void Run(int32 count, task_func task, void* data, const result_func& done) const;

    // In a child: sends bytes to the parent. Async-signal-safe.
    static void Write(const void* bytes, size_t size);

private:
    int32 fParallel;
    bigtime_t fTimeLimitUs;
    size_t fOutputLimit;
};
