#pragma once
// Holds a lock for the lifetime of a scope: a BLocker, or anything with
// bool Lock() and void Unlock() (a looper or a window).

#include "Locker.h"

class BAutolock
{
public:
    explicit BAutolock(BLocker* locker) : BAutolock(locker, &UnlockAs<BLocker>)
    {
        fLocked = locker != nullptr && locker->Lock();
    }
    explicit BAutolock(BLocker& locker) : BAutolock(&locker) {}
    template <typename Lockable>
    explicit BAutolock(Lockable* lockable) : BAutolock(lockable, &UnlockAs<Lockable>)
    {
        fLocked = lockable != nullptr && lockable->Lock();
    }
    ~BAutolock()
    {
        if (fLocked)
            fUnlock(fTarget);
    }
    BAutolock(const BAutolock&) = delete;
    BAutolock& operator=(const BAutolock&) = delete;

    bool IsLocked() const { return fLocked; }

private:
    template <typename Lockable> static void UnlockAs(void* target)
    {
        static_cast<Lockable*>(target)->Unlock();
    }
    BAutolock(void* target, void (*unlock)(void*))
        : fTarget(target), fUnlock(unlock), fLocked(false)
    {
    }

    void* fTarget;
    void (*fUnlock)(void*);
    bool fLocked;
};
