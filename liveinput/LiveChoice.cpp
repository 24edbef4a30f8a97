/*
 * Passes the latest chosen source and a status between threads under fLock. Choose() and Clear()
 * raise fGeneration and wake WaitForChange(); Take() copies the choice out only if the caller's
 * generation differs. Choices made between two Take() calls collapse into the newest.
 */
#include "LiveChoice.h"

void LiveChoice::Choose(const live_source& source)
{
    {
        std::lock_guard<std::mutex> guard(fLock);
        fSource = source;
        fChosen = true;
        fGeneration++;
    }
    fChanged.notify_all();
}

void LiveChoice::Clear()
{
    {
        std::lock_guard<std::mutex> guard(fLock);
        fChosen = false;
        fGeneration++;
    }
    fChanged.notify_all();
}

bool LiveChoice::Take(uint64* generation, live_source* source, bool* chosen)
{
    std::lock_guard<std::mutex> guard(fLock);
    if (*generation == fGeneration)
        return false;
    *generation = fGeneration;
    *source = fSource;
    *chosen = fChosen;
    return true;
}

void LiveChoice::WaitForChange(uint64 generation, bigtime_t timeout)
{
    std::unique_lock<std::mutex> guard(fLock);
    // The predicate is checked before sleeping, so a change since the caller's generation returns
    // at once.
    fChanged.wait_for(guard, std::chrono::microseconds(timeout),
                      [&] { return fGeneration != generation; });
}

void LiveChoice::SetStatus(const live_input_status& status)
{
    std::lock_guard<std::mutex> guard(fLock);
    fStatus = status;
}

live_input_status LiveChoice::Status() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fStatus;
}
