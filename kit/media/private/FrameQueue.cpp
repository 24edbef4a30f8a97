#include "private/FrameQueue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kit_private
{

namespace
{

// Enough to ride out a quarter second of a slow disk at 1080p30 without
// holding more than a few frames of an 8K picture.
constexpr size_t kBudgetBytes = 100u << 20;
constexpr int kMinSlots = 3;
constexpr int kMaxSlots = 12;
constexpr size_t kAlignment = 64;

} // namespace

void FrameQueue::Free::operator()(uint8* memory) const
{
    std::free(memory);
}

int FrameQueue::SlotsFor(size_t frameBytes)
{
    if (frameBytes == 0)
        return kMaxSlots;
    return (int)std::clamp<size_t>(kBudgetBytes / frameBytes, kMinSlots, kMaxSlots);
}

status_t FrameQueue::Init(size_t frameBytes, int slots)
{
    if (frameBytes == 0 || slots <= 0)
        return B_BAD_VALUE;
    size_t stride = (frameBytes + kAlignment - 1) / kAlignment * kAlignment;
    uint8* memory = static_cast<uint8*>(std::aligned_alloc(kAlignment, stride * slots));
    if (!memory)
        return B_NO_MEMORY;
    // Touched now, so that the caller's first copies do not fault pages in.
    std::memset(memory, 0, stride * slots);
    fMemory.reset(memory);
    fSlotBytes = stride;
    fSlots = slots;
    fFree.clear();
    fFree.reserve(slots);
    for (int i = slots - 1; i >= 0; i--)
        fFree.push_back(i);
    fQueued.assign(slots, Item());
    fHead = 0;
    fCount = 0;
    return B_OK;
}

int FrameQueue::Acquire()
{
    std::lock_guard<std::mutex> hold(fLock);
    if (fFree.empty() || fClosed)
        return -1;
    int slot = fFree.back();
    fFree.pop_back();
    return slot;
}

bool FrameQueue::Publish(const Item& item)
{
    {
        std::lock_guard<std::mutex> hold(fLock);
        // Once closed, the encoding thread may have ended: nobody would take it.
        if (fClosed) {
            fFree.push_back(item.slot);
            return false;
        }
        fQueued[(fHead + fCount) % fSlots] = item;
        fCount++;
    }
    fReady.notify_one();
    return true;
}

bool FrameQueue::Closed()
{
    std::lock_guard<std::mutex> hold(fLock);
    return fClosed;
}

void FrameQueue::WaitIdle()
{
    std::unique_lock<std::mutex> hold(fLock);
    fIdle.wait(hold, [this] { return (int)fFree.size() == fSlots; });
}

bool FrameQueue::Next(Item* item)
{
    std::unique_lock<std::mutex> hold(fLock);
    fReady.wait(hold, [this] { return fCount > 0 || fClosed; });
    if (fCount == 0)
        return false;
    *item = fQueued[fHead];
    fHead = (fHead + 1) % fSlots;
    fCount--;
    return true;
}

void FrameQueue::Recycle(int slot)
{
    bool idle;
    {
        std::lock_guard<std::mutex> hold(fLock);
        fFree.push_back(slot);
        idle = (int)fFree.size() == fSlots;
    }
    if (idle)
        fIdle.notify_all();
}

void FrameQueue::Close()
{
    {
        std::lock_guard<std::mutex> hold(fLock);
        fClosed = true;
    }
    fReady.notify_all();
}

} // namespace kit_private
