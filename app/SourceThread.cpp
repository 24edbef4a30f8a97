/*
 * Runs source plug-ins one after another on a dedicated thread. HandOver sends an instance to that
 * thread, main_loop calls its run, and Returned then tells anyone in WaitUntilReturned that the
 * thread has finished with it. Two locks divide the work: fLock guards the running instance, the
 * quitting flag and the window's messenger of one object, while a file-wide lock guards the
 * hand-over counts shared by all threads.
 */
#include "SourceThread.h"

#include <chrono>
#include <condition_variable>
#include <map>

#include <Looper.h>
#include <Message.h>
#include <TCMessages.h>

#include "PluginCall.h"
#include "PluginSite.h"

namespace {

// Instances handed over and not yet returned from, by record.
std::mutex gHandOverLock;
std::condition_variable gHandOverReturned;
// A count, since one instance may be sent again before its first run is over. An entry is erased
// when it reaches zero, so absence means returned.
std::map<tc_source_plugin*, int> gHandedOver;

} // namespace

SourceThread::SourceThread(const char* name, int32* outThreadId)
    : threadId(-1), plugin(nullptr), windowMessenger(nullptr), fQuitting(false)
{
    thread_id id = spawn_thread(start_loop, name, B_DISPLAY_PRIORITY, this);
    // A spawned thread stays suspended until resumed, so threadId is set before main_loop starts.
    // If spawning fails it stays -1, and the caller is given that.
    if (id > 0) {
        threadId = id;
        resume_thread(threadId);
    }
    if (outThreadId != nullptr)
        *outThreadId = threadId;
}

SourceThread::~SourceThread()
{
    if (threadId > 0) {
        bool running;
        {
            // Under the lock, so the thread cannot report the run over (and
            // the record be freed) while exit is still being called.
            std::lock_guard<std::mutex> guard(fLock);
            fQuitting = true;
            tc_source_plugin* current = plugin.load();
            running = current != nullptr;
            // A run that cannot be asked to end is not waited for.
            if (running && !plugin_call(PluginSite::Of(current), PluginSlot::kExit,
                                        [current] { current->exit(current); })) {
                delete windowMessenger;
                return;
            }
        }
        // An idle thread is blocked in receive_data, and this null wakes it to see fQuitting. A
        // running one needs no wake: it reads the flag once its run has ended.
        if (!running) {
            tc_source_plugin* wake = nullptr;
            send_data(threadId, 0, &wake, sizeof(wake));
        }
        status_t exitValue;
        wait_for_thread(threadId, &exitValue);
    }
    delete windowMessenger;
}

int32 SourceThread::start_loop(void* data)
{
    static_cast<SourceThread*>(data)->main_loop();
    return 0;
}

void SourceThread::main_loop()
{
    for (;;) {
        tc_source_plugin* next = nullptr;
        thread_id sender;
        int32 code = receive_data(&sender, &next, sizeof(next));
        {
            std::lock_guard<std::mutex> guard(fLock);
            if (fQuitting) {
                // An instance that arrives after quitting began is never run, but is still counted
                // as returned so that its waiters do not hang.
                if (code >= 0 && next != nullptr)
                    Returned(next);
                return;
            }
            if (code < 0 || next == nullptr)
                continue;
            // Published under the lock, though run itself is called without it: Start, Stop and
            // the destructor need the lock to reach the instance during its run.
            plugin.store(next);
        }
        // A run that faulted leaves the preview on its last frame.
        const bool ran =
            plugin_call(PluginSite::Of(next), PluginSlot::kRun, [next] { next->run(next); });
        bool quitting;
        {
            // Clearing the instance and reading the flag under one lock leaves no gap: the
            // destructor either finds the run still current and calls exit, or finds none and
            // sends the wake-up.
            std::lock_guard<std::mutex> guard(fLock);
            plugin.store(nullptr);
            quitting = fQuitting;
        }
        // Only now may a waiter free the record: nothing here calls through it
        // any more, and Start, Stop and the destructor no longer can.
        Returned(next);
        if (quitting)
            return;
        if (ran)
            ShowColorBars();
    }
}

// Counts before sending, because the thread could receive the instance and finish with it before
// send_data even returns. A failed send takes the count back.
status_t SourceThread::HandOver(thread_id thread, tc_source_plugin* plugin)
{
    {
        std::lock_guard<std::mutex> guard(gHandOverLock);
        gHandedOver[plugin]++;
    }
    status_t status = send_data(thread, 0, &plugin, sizeof(plugin));
    if (status != B_OK)
        Returned(plugin);
    return status;
}

void SourceThread::Returned(tc_source_plugin* plugin)
{
    std::lock_guard<std::mutex> guard(gHandOverLock);
    auto found = gHandedOver.find(plugin);
    if (found == gHandedOver.end())
        return;
    // After two hand-overs the first return lowers 2 to 1 and waiters sleep on; the second erases
    // the entry and lets them go.
    if (--found->second <= 0)
        gHandedOver.erase(found);
    gHandOverReturned.notify_all();
}

// True at once for an instance not handed over, false if the time runs out first.
bool SourceThread::WaitUntilReturned(tc_source_plugin* plugin, bigtime_t timeoutUs)
{
    std::unique_lock<std::mutex> lock(gHandOverLock);
    auto returned = [plugin] { return gHandedOver.count(plugin) == 0; };
    // Handled apart because the huge constant would overflow when wait_for converts it to a
    // deadline.
    if (timeoutUs == B_INFINITE_TIMEOUT) {
        gHandOverReturned.wait(lock, returned);
        return true;
    }
    return gHandOverReturned.wait_for(lock, std::chrono::microseconds(timeoutUs), returned);
}

void SourceThread::ShowColorBars()
{
    BMessenger target;
    {
        std::lock_guard<std::mutex> guard(fLock);
        if (windowMessenger == nullptr)
            return;
        // Copied so that the send below, which may block without limit, does not hold fLock and
        // stall Start, Stop or the destructor.
        target = *windowMessenger;
    }
    BMessage bars(TC_DRAW);
    bars.AddPointer("bitmap", nullptr);
    target.SendMessage(&bars, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

void SourceThread::SetOutputWindow(BLooper* window)
{
    auto* messenger = new BMessenger(window);
    // A messenger with no valid target is stored as null, which makes ShowColorBars do nothing.
    if (!messenger->IsValid()) {
        delete messenger;
        messenger = nullptr;
    }
    std::lock_guard<std::mutex> guard(fLock);
    delete windowMessenger;
    windowMessenger = messenger;
}

void SourceThread::Start()
{
    // Holding the lock through the call keeps main_loop from reporting the instance returned, and
    // so from letting it be freed, meanwhile. With no run in progress the request is dropped, not
    // remembered.
    std::lock_guard<std::mutex> guard(fLock);
    if (tc_source_plugin* running = plugin.load(); running != nullptr)
        plugin_call(PluginSite::Of(running), PluginSlot::kStart,
                    [running] { running->start(running); });
}

void SourceThread::Stop()
{
    // The same lock rule as in Start; stop leaves the instance current, since only the end of its
    // run clears it.
    std::lock_guard<std::mutex> guard(fLock);
    if (tc_source_plugin* running = plugin.load(); running != nullptr)
        plugin_call(PluginSite::Of(running), PluginSlot::kStop,
                    [running] { running->stop(running); });
}
