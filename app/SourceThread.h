#pragma once
// The bare thread of one source slot: waits for a source instance in its
// thread mailbox, runs the instance's frame loop, shows colour bars in the
// slot's preview window when the loop ends, and waits for the next one.
// Every call into the instance is guarded: a run that faults ends the loop
// with the preview left on the last frame it showed.

#include <atomic>
#include <mutex>

#include <Messenger.h>
#include <OS.h>
#include <TCPlugin.h>

class BLooper;

class SourceThread {
public:
    // Spawns and resumes the thread; *outThreadId gets its id, or -1.
    SourceThread(const char* name, int32* outThreadId);
    // Linux cannot kill a thread, so this asks the running instance (if any)
    // to exit, wakes the thread if it is waiting and joins it. The instance
    // is not freed. A run whose instance failed, or whose exit faulted, is
    // not waited for: the thread is left to end with the process. An unload still in progress on
    // the PluginManager thread at this moment is not waited for: shut down only after requests
    // stop.
    ~SourceThread();

    // Hands plugin to the thread `thread` through its mailbox (send_data),
    // keeping count of it until that thread has come back from its run.
    static status_t HandOver(thread_id thread, tc_source_plugin* plugin);
    // A source's exit returns once run has left its loop, but the thread may
    // still be executing run's last instructions, inside the add-on. Before
    // an instance is freed and its library perhaps unloaded, this waits until
    // every thread it was handed to has returned from its run (or dropped it
    // unrun at shut-down), for timeoutUs at most: false when a run is still
    // under way then.
    static bool WaitUntilReturned(tc_source_plugin* plugin,
                                  bigtime_t timeoutUs = B_INFINITE_TIMEOUT);

    // The preview window that gets colour bars when a loop ends (a BWindow,
    // or any looper).
    void SetOutputWindow(BLooper* window);
    // Forward to the running instance; nothing happens without one.
    void Start();
    void Stop();

    thread_id threadId;
    // Written by the thread under fLock. Start, Stop and the destructor call
    // through it under fLock too, and the thread reports a run over only after
    // clearing it, so nobody frees the record while they are inside it.
    std::atomic<tc_source_plugin*> plugin;
    // Guarded by fLock: set on the application thread, used on this thread.
    BMessenger* windowMessenger;

private:
    static int32 start_loop(void* data);
    void main_loop();
    void ShowColorBars();
    static void Returned(tc_source_plugin* plugin);

    std::mutex fLock;
    bool fQuitting;
};
