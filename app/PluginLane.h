#pragma once
// A thread that makes plug-in calls for another thread, which waits for
// them: the loopers of the engine and the application never run plug-in
// code on their own threads, so that when a call hangs they can give up on
// it and go on.
//
// The waiter is the watchdog: a call that has not returned within the hang
// limit is hung. Its plug-in is failed ("it hangs in its filter call"), the
// lane's thread is left behind for good (should the call ever return, the
// thread stops there and runs nothing more) and the next job gets a new
// thread. What the hung call holds (a lock, a frame) it keeps; the waiter
// must not use it again. Jobs run one at a time, in the order given.

#include <atomic>
#include <memory>
#include <type_traits>

#include <OS.h>

#include "PluginSlot.h"

class PluginSite;

class PluginLane
{
public:
    static constexpr bigtime_t kHangLimitUs = 2000000;

    // A thread of `name` and `priority` is started for the first job.
    PluginLane(const char* name, int32 priority);
    // Ends the lane's thread and waits for it; one left behind is not waited for.
    ~PluginLane();

    PluginLane(const PluginLane&) = delete;
    PluginLane& operator=(const PluginLane&) = delete;

    // Runs job() on the lane's thread and waits. False when a call in it
    // hung: nothing after that call in the job runs, and HungSite says whose
    // it was (already failed).
    template <typename F> bool Run(F&& job)
    {
        return RunJob([](void* data) { (*static_cast<std::remove_reference_t<F>*>(data))(); },
                      const_cast<void*>(static_cast<const void*>(&job)));
    }
    PluginSite* HungSite() const { return fHungSite; }

    static bigtime_t HangLimit();
    // For tests, which cannot wait two seconds for every hang.
    static void SetHangLimit(bigtime_t limitUs);
    // How many threads all lanes of the process have left behind.
    static int32 LeftBehind();

    // What each lane thread shows its waiter: the call it is in and since
    // when. plugin_call marks every call on the board of its thread.
    class Board
    {
    public:
        void Begin(PluginSite* site, PluginSlot slot);
        // False when the waiter gave this call up meanwhile.
        bool End();
        // The waiter's side: true (and *since) while a call is under way.
        bool InCall(bigtime_t* since) const;
        // Gives up the call under way if it began `limitUs` ago or more.
        bool GiveUp(bigtime_t limitUs, PluginSite** site, PluginSlot* slot);

    private:
        std::atomic<uint64> fWord{0};
        std::atomic<bigtime_t> fSince{0};
        std::atomic<PluginSite*> fSite{nullptr};
        std::atomic<PluginSlot> fSlot{PluginSlot::kGetPlugins};
        uint64 fCalls = 0;
    };
    // The board of the calling thread's lane; null off a lane.
    static Board* CurrentBoard();
    // Where a thread whose call was given up goes when the call returns.
    [[noreturn]] static void StayBehind();

private:
    struct Worker;

    bool RunJob(void (*job)(void*), void* data);
    void StartWorker();
    static int32 WorkerLoop(void* data);

    const char* fName;
    int32 fPriority;
    std::shared_ptr<Worker> fWorker;
    PluginSite* fHungSite = nullptr;
};
