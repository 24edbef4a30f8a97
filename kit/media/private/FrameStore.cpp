#include "private/FrameStore.h"

#include "EnvironmentSettings.h"

namespace kit_private
{

namespace
{

constexpr int64 kDefaultBudgetMB = 1024;
constexpr int64 kMaxBudgetMB = 1 << 20;

} // namespace

int64 FrameStore::DefaultBudgetBytes()
{
    return get_setting_integer("TC_MEDIA_CACHE_MB", kDefaultBudgetMB, 1, kMaxBudgetMB) * 1024 *
           1024;
}

FrameStore::FrameStore(std::shared_ptr<MovieSource> source, const StreamInfo& stream,
                       int64 budgetBytes)
    : fSource(std::move(source)), fStream(stream), fBudgetBytes(budgetBytes),
      fDecoder(std::make_unique<VideoDecoder>(*fSource, stream)), fScratch(av_frame_alloc()),
      fPolicy(stream.groups),
      fAhead(*fSource, stream, fLock, fChanged, fCache, [this] { return RefreshCapacity(); })
{
    fPolicy.SetBudget(0, fBudgetBytes);
}

FrameStore::~FrameStore()
{
    av_frame_free(&fScratch);
}

int64 FrameStore::RefreshCapacity()
{
    fPolicy.SetBudget(fCache.FrameBytes(), fBudgetBytes);
    return fPolicy.CapacityBytes();
}

FrameStoreStats FrameStore::Stats() const
{
    std::lock_guard<std::mutex> guard(fLock);
    FrameStoreStats stats;
    int64 held = fParked ? fParked->HeldBytes() : 0;
    stats.decodedFrames =
        fReadDecoded + fAhead.DecodedCount() + (fParked ? fParked->DecodedCount() : 0);
    stats.readDecodedFrames = fReadDecoded;
    stats.cachedBytes = fCache.Bytes() + held;
    stats.peakCachedBytes = fCache.PeakBytes() + held;
    stats.frameBytes = fCache.FrameBytes();
    stats.capacityBytes = fPolicy.CapacityBytes();
    stats.waits = fWaits;
    stats.parkedFrame = fParked ? fParked->ParkedFrame() : -1;
    stats.decodingAhead = fAhead.Running() != nullptr;
    return stats;
}

void FrameStore::Release(int64 frame, bool backward)
{
    const AheadJob* running = fAhead.Running();
    if (fCache.EvictUnless(
            [&](int64 kept) { return fPolicy.Keeps(kept, frame, backward, running); }))
        fChanged.notify_all();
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
            fParked = std::make_unique<ParkedDecoder>(*fSource, fStream);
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
