#pragma once
// The memory of the whole media layer: every decoded picture of every
// decoder and frame store in the program, and the converters' rows, counted
// together against one budget, TC_MEDIA_CACHE_MB (megabytes, default 1024).
//
// The memory is mapped from the system and unmapped when let go, so that it
// goes back as soon as a clip or a source does. Decoders take their pictures
// from it (PicturePool), converters their rows; the frame stores keep what
// the budget leaves room for, shared out among the stores that play; a
// decoder's threads are as many as its pictures leave room for; and a track
// that could not play within half the budget is refused.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "SupportDefs.h"

namespace kit_private
{

class MediaMemory
{
public:
    static MediaMemory& Shared();

    // Reads TC_MEDIA_CACHE_MB again; a track does it as it opens, on its
    // caller's thread, so the setting in force is the one it opened with.
    void ReadBudget();
    int64 BudgetBytes() const { return fBudgetBytes.load(std::memory_order_relaxed); }
    int64 HeldBytes() const { return fHeldBytes.load(std::memory_order_relaxed); }

    // Zeroed memory of at least bytes, counted until Unmap; null if none.
    void* Map(size_t bytes);
    // Gives memory back on a thread of the media memory's own: unmapping a
    // clip's pictures takes a good part of a second, which the thread
    // letting go of them (a settings view changing clips, under the frame
    // lock) does not wait for. It is counted until then.
    void Unmap(void* memory, size_t bytes);
    // Waits until everything let go of before the call is given back.
    void WaitGivenBack();
    static size_t MappedSize(size_t bytes);

    // A frame store that plays takes part in sharing the room for frames.
    void JoinSharing();
    void LeaveSharing();
    // What the decoders of the frame stores may still take, on top of what
    // they hold: the stores keep it free. The held bytes and that together.
    void AdjustReserve(int64 bytes);
    int64 ClaimedBytes() const;
    // What a frame store holding ownBytes of frames may hold: what is left
    // of the budget on top of what it has, but no more than its share less
    // what its decoders may hold (decodingBytes).
    int64 CacheAllowance(int64 ownBytes, int64 decodingBytes) const;

    // The threads a decoder of pictures of pictureBytes each may run: each
    // keeps a picture in flight, so their number follows the budget, up to
    // its share of the machine's cores; and the most such a decoder holds.
    int DecoderThreads(int64 pictureBytes) const;
    int64 DecoderBytes(int64 pictureBytes) const;
    // The least a track of such pictures takes to play at all, and whether
    // that fits in the half of the budget one track may take.
    static int64 TrackNeed(int64 pictureBytes, int64 rowsBytes);
    int64 TrackLimit() const { return BudgetBytes() / 2; }

private:
    MediaMemory();
    ~MediaMemory();
    void GiveBack();

    std::atomic<int64> fBudgetBytes;
    std::atomic<int64> fHeldBytes{0};
    std::atomic<int64> fReservedBytes{0};
    std::atomic<int32> fSharing{0};

    std::mutex fGoingLock;
    std::condition_variable fGoingChanged;
    std::vector<std::pair<void*, size_t>> fGoing;
    bool fGiving = false;
    // At the program's end what is still to be given back goes with it.
    std::atomic<bool> fQuit{false};
    std::thread fGiver;
};

} // namespace kit_private
