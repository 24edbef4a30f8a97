/*
 * Implements a lock that its owning thread may take again, built on one mutex and one condition
 * variable. The mutex is held only briefly, to guard the owner, the depth and the waiter count. A
 * thread that must wait sleeps on the condition until the owner lets go, its time runs out or the
 * lock is destroyed. A holder must unlock as often as it locked.
 */
#include "Locker.h"

#include <chrono>
#include <cstring>

namespace
{

// Longer than any run: waiting this long is waiting for ever, and the clock
// arithmetic of a bigger timeout would overflow.
const bigtime_t kForeverUs = bigtime_t(1) << 50;

} // namespace

BLocker::BLocker() : BLocker("some BLocker", true) {}

BLocker::BLocker(const char* name) : BLocker(name, true) {}

BLocker::BLocker(bool benaphoreStyle) : BLocker("some BLocker", benaphoreStyle) {}

BLocker::BLocker(const char* name, bool)
    : fName{}, fOwner(-1), fCount(0), fWaiters(0), fDestroying(false)
{
    if (name != nullptr)
        std::strncpy(fName, name, sizeof(fName) - 1);
}

// Sends away the threads still waiting in Acquire and stays until the last has left, because they
// touch the mutex and the counters on their way out.
BLocker::~BLocker()
{
    std::unique_lock<std::mutex> guard(fMutex);
    fDestroying = true;
    fChanged.notify_all();
    fChanged.wait(guard, [this] { return fWaiters == 0; });
}

bool BLocker::Lock()
{
    return Acquire(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
    // A negative timeout counts as 0, which tries once without waiting.
    return Acquire(timeout < 0 ? 0 : timeout);
}

status_t BLocker::Acquire(bigtime_t timeout)
{
    thread_id self = find_thread(nullptr);
    std::unique_lock<std::mutex> guard(fMutex);
    if (fDestroying)
        return B_BAD_SEM_ID;
    if (fOwner == self) {
        fCount++;
        return B_OK;
    }
    if (fOwner >= 0) {
        if (timeout == 0)
            return B_WOULD_BLOCK;
        auto ready = [this] { return fDestroying || fOwner < 0; };
        fWaiters++;
        if (timeout >= kForeverUs) {
            fChanged.wait(guard, ready);
        } else {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeout);
            fChanged.wait_until(guard, deadline, ready);
        }
        fWaiters--;
        if (fDestroying) {
            // The destructor waits for the last waiter to leave.
            fChanged.notify_all();
            return B_BAD_SEM_ID;
        }
        // The owner decides here, not the clock: a lock freed just at the deadline is still taken.
        if (fOwner >= 0)
            return B_TIMED_OUT;
    }
    fOwner = self;
    fCount = 1;
    return B_OK;
}

void BLocker::Unlock()
{
    std::lock_guard<std::mutex> guard(fMutex);
    // A call from a thread that is not the owner changes nothing.
    if (fOwner != find_thread(nullptr) || fCount <= 0)
        return;
    if (--fCount == 0) {
        fOwner = -1;
        fChanged.notify_all();
    }
}

bool BLocker::IsLocked() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    return fOwner >= 0 && fOwner == find_thread(nullptr);
}

thread_id BLocker::LockingThread() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    return fOwner;
}

int32 BLocker::CountLocks() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    return fCount;
}

int32 BLocker::CountLockRequests() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    // Held twice with three threads waiting gives 5.
    return fCount + fWaiters;
}
