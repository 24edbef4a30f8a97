#include "private/FrameStore.h"

#include <algorithm>
#include <malloc.h>

#include "private/MediaMemory.h"

namespace kit_private
{

FrameStore::FrameStore(std::shared_ptr<MovieSource> source, const StreamInfo& stream)
    : fSource(std::move(source)), fStream(stream), fPictures(PicturePool::Create()),
      fDecoder(std::make_unique<VideoDecoder>(*fSource, stream, *fPictures)),
      fScratch(av_frame_alloc()), fPolicy(stream.groups),
      fAhead(*fSource, stream, *fPictures, fLock, fChanged, fCache,
             [this] { return RefreshCapacity(); })
{
    std::lock_guard<std::mutex> guard(fLock);
    RefreshCapacity();
}

FrameStore::~FrameStore()
{
    // The other threads go first, so nothing refreshes what is given back
    // here, and the decoders' threads with them: memory unmapped while they
    // live costs each of their processors a flush. The decoder ahead may be
    // counting the decoders under the lock as the parked one goes.
    std::unique_ptr<ParkedDecoder> parked;
    {
        std::lock_guard<std::mutex> guard(fLock);
        parked = std::move(fParked);
    }
    parked.reset();
    fAhead.Stop();
    fAhead.CloseDecoder();
    fDecoder.reset();
    av_frame_free(&fScratch);
    if (fReads >= 2)
        MediaMemory::Shared().LeaveSharing();
    MediaMemory::Shared().AdjustReserve(-fReserved);
    // The decoders and the frames kept hold the pictures until they go too.
    fPictures->Release();
    // What the decoders' threads allocated of their own stays in the heap
    // after them unless it is given back.
    malloc_trim(0);
}

int64 FrameStore::RefreshCapacity()
{
    // Room is kept for all its decoders may hold: what they do not hold yet
    // is reserved in the media memory.
    MediaMemory& memory = MediaMemory::Shared();
    int decoders = 1 + (fAhead.Started() ? 1 : 0) + (fParked ? 1 : 0);
    int64 decoding = decoders * memory.DecoderBytes(fStream.PictureBytes());
    int64 spare = fPictures->SpareBytes();
    int64 inFlight = std::max<int64>(fPictures->MappedBytes() - spare - fCache.Bytes(), 0);
    int64 reserve = std::max<int64>(decoding - inFlight, 0);
    memory.AdjustReserve(reserve - fReserved);
    fReserved = reserve;
    int64 own = fCache.Bytes() + spare;
    fPolicy.SetBudget(fCache.FrameBytes(), memory.CacheAllowance(own, decoding));
    int64 capacity = fPolicy.CapacityBytes();
    fPictures->SetSpareLimit(std::max<int64>(capacity - fCache.Bytes(), 0));
    return capacity;
}

FrameStoreStats FrameStore::Stats() const
{
    std::lock_guard<std::mutex> guard(fLock);
    FrameStoreStats stats;
    int64 held = fParked ? fParked->HeldBytes() : 0;
    stats.decodedFrames =
        fReadDecoded + fAhead.DecodedCount() + (fParked ? fParked->DecodedCount() : 0);
    stats.readDecodedFrames = fReadDecoded;
    stats.reads = fReads;
    stats.cachedBytes = fCache.Bytes() + held;
    stats.peakCachedBytes = fCache.PeakBytes() + held;
    stats.frameBytes = fCache.FrameBytes();
    stats.capacityBytes = fPolicy.CapacityBytes();
    stats.waits = fWaits;
    stats.spareBytes = fPictures->SpareBytes();
    stats.parkedFrame = fParked ? fParked->ParkedFrame() : -1;
    stats.parkTarget = fParked ? fParked->Target() : -1;
    stats.decodingAhead = fAhead.Running() != nullptr;
    stats.aheadWaitsForRoom = fAhead.WaitsForRoom();
    return stats;
}

void FrameStore::Release(int64 frame, bool backward)
{
    // The pictures let go of become spares, to be decoded into again; what
    // the store does not keep of them goes back once it knows what it keeps.
    fPictures->SetSpareLimit(fPolicy.CapacityBytes());
    const AheadJob* running = fAhead.Running();
    bool evicted = fCache.EvictUnless(
        [&](int64 kept) { return fPolicy.Keeps(kept, frame, backward, running); });
    // A store whose share shrank as others began to play keeps its frames
    // until they are released, unless the media memory is over its budget.
    int64 capacity = RefreshCapacity();
    MediaMemory& memory = MediaMemory::Shared();
    while (fCache.Bytes() > capacity && memory.ClaimedBytes() > memory.BudgetBytes()) {
        fCache.EvictLowest();
        evicted = true;
    }
    if (evicted) {
        RefreshCapacity();
        fChanged.notify_all();
    }
}

void FrameStore::SetLoop(int64 start, int64 end, media_loop_mode mode)
{
    std::lock_guard<std::mutex> guard(fLock);
    fPolicy.SetLoop(start, end, mode);
    if (fPolicy.ParkAt() < 0 && fParked)
        fParked->ParkAt(-1);
}

status_t FrameStore::Get(int64 frame, bool backward, AVFrame* out)
{
    av_frame_unref(out);
    if (frame < 0 || frame >= fStream.CountFrames())
        return B_LAST_BUFFER_ERROR;
    std::unique_lock<std::mutex> lock(fLock);
    if (!fPolicy.BeforeRead(frame, backward))
        fAhead.Cancel();
    bool waited = false;
    for (;;) {
        if (fCache.Has(frame)) {
            if (!fCache.Get(frame, out))
                return B_NO_MEMORY;
            break;
        }
        if (fAhead.WillDeliver(frame)) {
            if (!waited)
                fWaits++;
            waited = true;
            fChanged.wait(lock);
            continue;
        }
        // Decoding it here is sooner than waiting for the job to get there.
        if (fAhead.Decodes(frame))
            fAhead.Cancel();
        lock.unlock();
        status_t status = DecodeTo(frame, backward, out);
        lock.lock();
        if (status != B_OK)
            return status;
        break;
    }
    if (++fReads == 2)
        MediaMemory::Shared().JoinSharing();
    fPolicy.AfterRead(frame);
    RefreshCapacity();
    Release(frame, backward);
    if (backward) {
        if (std::optional<AheadJob> job = fPolicy.AheadAfter(frame, fCache, fAhead.Running()))
            fAhead.Start(*job);
    }
    if (fPolicy.ParkAt() >= 0) {
        // Only now: the first read, often at that very frame, has it to itself.
        if (!fParked)
            fParked = std::make_unique<ParkedDecoder>(*fSource, fStream, *fPictures);
        fParked->ParkAt(fPolicy.ParkAt());
    }
    return B_OK;
}

bool FrameStore::UseParked(int64 frame, int64 from, AVFrame* out)
{
    if (!fParked)
        return false;
    int64 target = fParked->Target();
    if (target < from || target > frame)
        return false;
    if (target == frame && fParked->HeldFrame(frame, out))
        return true;
    // On its way to the frame, it is still no farther than the alternative.
    if (!fParked->WaitParked())
        return false;
    if (target == frame)
        return fParked->HeldFrame(frame, out);
    fParked->Exchange(&fDecoder);
    return false;
}

status_t FrameStore::DecodeTo(int64 frame, bool backward, AVFrame* out)
{
    int64 group = fStream.groups.GroupStartFor(frame);
    int64 groupFirst = std::max<int64>(group, 0);
    int64 expected = fDecoder->ExpectedNext();
    bool reaches = expected >= groupFirst && expected <= frame;
    if (UseParked(frame, reaches ? expected : groupFirst, out))
        return B_OK;
    // The parked decoder may have taken the reading one's place.
    VideoDecoder& decoder = *fDecoder;
    expected = decoder.ExpectedNext();
    int64 keepFrom;
    {
        std::lock_guard<std::mutex> guard(fLock);
        RefreshCapacity();
        keepFrom = fPolicy.KeepFromForRead(frame, backward);
    }

    // Go on from where the decoder stands if that is inside the group, else
    // from the group's key frame, and as a last resort from the file's start.
    int64 starts[3];
    int attempts = 0;
    if (expected >= groupFirst && expected <= frame)
        starts[attempts++] = INT64_MIN;
    starts[attempts++] = group;
    if (group >= 0)
        starts[attempts++] = -1;

    int64 decodedBefore = decoder.DecodedCount();
    status_t status = B_BAD_DATA;
    for (int attempt = 0; attempt < attempts && status == B_BAD_DATA; attempt++) {
        if (starts[attempt] != INT64_MIN && decoder.SeekToGroup(starts[attempt]) != B_OK)
            continue;
        int64 number;
        while (status == B_BAD_DATA && decoder.Next(fScratch, &number) == B_OK) {
            if (number > frame)
                break;
            if (number < keepFrom && number != frame)
                continue;
            std::lock_guard<std::mutex> guard(fLock);
            fCache.NoteFrameBytes(FrameBytes(fScratch));
            fCache.Insert(number, fScratch, RefreshCapacity(), true);
            if (number == frame)
                status = av_frame_ref(out, fScratch) < 0 ? B_NO_MEMORY : B_OK;
        }
    }
    if (status != B_OK)
        av_frame_unref(fScratch);
    std::lock_guard<std::mutex> guard(fLock);
    fReadDecoded += decoder.DecodedCount() - decodedBefore;
    return status;
}

} // namespace kit_private
