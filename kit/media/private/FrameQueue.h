#pragma once
// A bounded pool of frame slots between one caller, who copies frames in,
// and one encoding thread, who takes them out. Every slot is allocated and
// touched up front, so the caller never allocates, faults a page in, or
// waits for the encoder: a full queue refuses the frame at once.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "SupportDefs.h"

namespace kit_private
{

class FrameQueue
{
public:
    struct Item {
        int slot = -1;
        bigtime_t time = 0;
        uint32 flags = 0;
    };

    FrameQueue() = default;
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    // How many slots of frameBytes each fit the queue's memory budget.
    static int SlotsFor(size_t frameBytes);
    status_t Init(size_t frameBytes, int slots);

    // Caller: a free slot, or -1 when all are queued or being encoded.
    int Acquire();
    uint8* Bits(int slot) { return fMemory.get() + (size_t)slot * fSlotBytes; }
    // False when the queue was closed meanwhile: the frame was not taken.
    bool Publish(const Item& item);
    bool Closed();
    // Waits until every published frame was taken and given back.
    void WaitIdle();

    // Encoding thread: the next frame, waiting for one; false once the
    // queue is closed and empty.
    bool Next(Item* item);
    void Recycle(int slot);

    // No more frames will come.
    void Close();

private:
    struct Free {
        void operator()(uint8* memory) const;
    };

    std::mutex fLock;
    std::condition_variable fReady;
    std::condition_variable fIdle;
    std::unique_ptr<uint8, Free> fMemory;
    size_t fSlotBytes = 0;
    int fSlots = 0;
    std::vector<int> fFree;    // a stack, reserved to fSlots
    std::vector<Item> fQueued; // a ring of fSlots items
    int fHead = 0;
    int fCount = 0;
    bool fClosed = false;
};

} // namespace kit_private
