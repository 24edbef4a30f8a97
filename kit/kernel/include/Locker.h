#pragma once
// A lock that its holder may take again; it counts the holder's nested locks.

#include <condition_variable>
#include <mutex>

#include "OS.h"

class BLocker
{
public:
    BLocker();
    explicit BLocker(const char* name);
    BLocker(bool benaphoreStyle);
    BLocker(const char* name, bool benaphoreStyle);
    // Every thread still waiting in Lock or LockWithTimeout is released with a
    // failure before the object goes away; later calls are undefined.
    ~BLocker();
    BLocker(const BLocker&) = delete;
    BLocker& operator=(const BLocker&) = delete;

    // False once the locker is being destroyed.
    bool Lock();
    // B_OK, B_TIMED_OUT (B_WOULD_BLOCK for a zero timeout) or B_BAD_SEM_ID
    // once the locker is being destroyed. B_INFINITE_TIMEOUT waits for ever.
    status_t LockWithTimeout(bigtime_t timeout);
    // Only the holder may unlock; other callers are ignored.
    void Unlock();

    const char* Name() const { return fName; }
    // True only when the calling thread holds it.
    bool IsLocked() const;
    thread_id LockingThread() const;
    int32 CountLocks() const;
    int32 CountLockRequests() const;

private:
    status_t Acquire(bigtime_t timeout);

    char fName[B_OS_NAME_LENGTH];
    mutable std::mutex fMutex;
    std::condition_variable fChanged;
    thread_id fOwner;
    int32 fCount;
    int32 fWaiters;
    bool fDestroying;
};
