#pragma once
// The shared state of a looper. Messengers hold it weakly, so it outlives the
// BLooper object only as long as someone still asks about it; once the looper
// quits it refuses new messages and its lock fails.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "OS.h"

namespace kit_private
{

// Waits on `cv` until `ready` holds or `timeout` microseconds pass
// (B_INFINITE_TIMEOUT and other huge values never pass). Returns `ready()`.
template <typename Predicate>
bool wait_for(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, bigtime_t timeout,
              Predicate ready)
{
    // About three hundred years: anything longer is forever.
    constexpr bigtime_t kForeverUs = bigtime_t(1) << 53;
    if (timeout >= kForeverUs) {
        cv.wait(lock, ready);
        return true;
    }
    if (timeout <= 0)
        return ready();
    return cv.wait_for(lock, std::chrono::microseconds(timeout), ready);
}

thread_id current_thread_id();

struct LooperState {
    LooperState(BLooper* looper, const char* name, int32 priority, int32 capacity);
    ~LooperState();

    static std::shared_ptr<LooperState> Of(const BLooper* looper) { return looper->fState; }
    static std::shared_ptr<LooperState> Of(const BMessenger& messenger)
    {
        return messenger.fLooper.lock();
    }
    static int32 TokenOf(const BMessenger& messenger) { return messenger.fHandlerToken; }
    static void Set(BMessenger& messenger, const std::shared_ptr<LooperState>& state, int32 token)
    {
        messenger.fLooper = state;
        messenger.fHandlerToken = token;
    }

    // Queues a prepared message for the handler `token`. Waits up to
    // `timeout` for room; a caller that holds this looper's lock never waits
    // (the queue could not drain while it does). On failure the message
    // stays with the caller.
    status_t Enqueue(std::unique_ptr<BMessage>&& message, int32 token, bigtime_t timeout);
    // Puts a message first, ignoring the capacity (start-up messages).
    void EnqueueFirst(std::unique_ptr<BMessage> message);
    bool Accepting() const;

    status_t Lock(bigtime_t timeout);
    void Unlock();
    bool IsLockedByCaller() const;

    bool HasHandler(int32 token) const;
    BHandler* FindHandler(int32 token) const;
    BLooper* Looper() const;

    // Refuses new messages, fails every later Lock of other threads and wakes
    // the loop so that it ends.
    void RequestQuit();
    bool QuitRequested() const;
    void ReleaseConstructorLock();
    bool IsLoopThread() const;

    // LooperForThread answers for `id` from now until the loop ends.
    void RegisterThread(thread_id id);
    // Runs the loop on the calling thread until the looper quits.
    void Loop();
    void DispatchOne(std::unique_ptr<BMessage> message);
    // Walks a scripting message's specifiers from `handler` (Handler.h);
    // returns the handler that answers it, or null when one replied or the
    // message was sent on to another looper.
    BHandler* ResolveSpecifiers(BMessage* message, BHandler* handler);
    // Deletes every queued message, releasing their waiting senders.
    void Drain();

    const std::string name;
    const int32 priority;

    mutable std::mutex queueMutex;
    std::condition_variable queueNotEmpty;
    std::condition_variable queueNotFull;
    std::deque<std::unique_ptr<BMessage>> queue;
    size_t capacity;
    bool accepting = true;
    bool quitting = false;

    mutable std::mutex lockMutex;
    std::condition_variable lockReleased;
    std::thread::id owner;
    thread_id ownerId = -1;
    int32 lockCount = 0;
    bool lockDead = false;
    bool constructorLockHeld = false;

    // Messengers ask about handlers from any thread.
    mutable std::mutex handlersMutex;
    BLooper* looper;
    std::vector<BHandler*> handlers;
    BHandler* preferred = nullptr;

    // Touched only with the looper's lock held.
    std::vector<BMessageFilter*> commonFilters;
    BMessage* currentMessage = nullptr;
    bool currentDetached = false;

    // Set before the loop starts and read after; startMutex orders them.
    mutable std::mutex startMutex;
    std::condition_variable started;
    std::thread thread;
    std::thread::id loopThread;
    thread_id threadId = -1;
    bool threadStarted = false;
    bool running = false;
    bool deleteOnQuit = true;
    bool quitOnLoopThread = false;
};

// Queues a prepared message for a messenger's target; on failure the
// message stays with the caller.
status_t deliver(const BMessenger& target, std::unique_ptr<BMessage>&& message, bigtime_t timeout);

// Sends the message `looper` is dispatching on to `target`, with its reply
// route, as resolving a specifier does when the next handler lives in another
// looper. When that fails the request is answered with the reason.
void forward_current_message(BLooper* looper, BMessage* message, const BMessenger& target);

// Locks `looper` only if it still exists, waiting at most `timeout`; for code
// that holds plain pointers to windows which may quit at any time.
bool lock_looper_if_alive(BLooper* looper, bigtime_t timeout = B_INFINITE_TIMEOUT);

} // namespace kit_private
