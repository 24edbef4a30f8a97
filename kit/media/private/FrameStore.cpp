#include "media/private/FrameStore.h"

#include <algorithm>
#include <pthread.h>

#include "EnvironmentSettings.h"

namespace kit_private {

namespace {

constexpr int64 kDefaultBudgetMB = 1024;
constexpr int64 kMaxBudgetMB = 1 << 20;

} // namespace

int64 FrameStore::DefaultBudgetBytes()
{
    return get_setting_integer("TC_MEDIA_CACHE_MB", kDefaultBudgetMB, 1, kMaxBudgetMB) * 1024 *
           1024;
}

FrameStore::FrameStore(std::shared_ptr<MovieSource> source, const StreamInfo& stream, int64 budgetBytes)
    : fSource(std::move(source)), fStream(stream), fBudgetBytes(budgetBytes),
      fDecoder(std::make_unique<VideoDecoder>(*fSource, stream)), fScratch(av_frame_alloc())
{
}

FrameStore::~FrameStore()
{
    {
        std::lock_guard<std::mutex> guard(fLock);
        fQuit = true;
        CancelJob();
    }
    fChanged.notify_all();
    if (fAheadThread.joinable())
        fAheadThread.join();
    for (auto& entry : fFrames)
        av_frame_free(&entry.second);
    av_frame_free(&fScratch);
}

FrameStoreStats FrameStore::Stats() const
{
    std::lock_guard<std::mutex> guard(fLock);
    FrameStoreStats stats;
    int64 held = fParked ? fParked->HeldBytes() : 0;
    stats.decodedFrames = fReadDecoded + fAheadDecoded + (fParked ? fParked->DecodedCount() : 0);
    stats.readDecodedFrames = fReadDecoded;
    stats.cachedBytes = fCachedBytes + held;
    stats.peakCachedBytes = fPeakBytes + held;
    stats.frameBytes = fFrameBytes;
    stats.capacityBytes = CapacityBytes();
    stats.waits = fWaits;
    stats.parkedFrame = fParked ? fParked->ParkedFrame() : -1;
    stats.decodingAhead = fJob.active;
    return stats;
}

int64 FrameStore::CapacityBytes() const
{
    if (fFrameBytes == 0)
        return fBudgetBytes;
    int64 group = (fStream.maxGroupFrames + 2) * fFrameBytes;
    return std::max(std::min(fBudgetBytes, group), fFrameBytes);
}

int64 FrameStore::CapacityFrames() const
{
    if (fFrameBytes == 0)
        return fStream.maxGroupFrames + 2;
    return std::max<int64>(CapacityBytes() / fFrameBytes, 1);
}

void FrameStore::Insert(int64 frame, AVFrame* source, bool mayEvict)
{
    if (fFrames.count(frame))
        return;
    int64 bytes = FrameBytes(source);
    if (fFrameBytes == 0)
        fFrameBytes = bytes;
    int64 capacity = CapacityBytes();
    if (mayEvict) {
        // The lowest frames are the ones a forward read has passed and a
        // backward read needs last.
        while (!fFrames.empty() && fCachedBytes + bytes > capacity)
            Evict(fFrames.begin()->first);
    }
    if (fCachedBytes + bytes > capacity)
        return;
    AVFrame* copy = av_frame_alloc();
    if (!copy || av_frame_ref(copy, source) < 0) {
        av_frame_free(&copy);
        return;
    }
    fFrames[frame] = copy;
    fCachedBytes += bytes;
    fPeakBytes = std::max(fPeakBytes, fCachedBytes);
}

void FrameStore::Evict(int64 frame)
{
    auto it = fFrames.find(frame);
    if (it == fFrames.end())
        return;
    fCachedBytes -= FrameBytes(it->second);
    av_frame_free(&it->second);
    fFrames.erase(it);
}

void FrameStore::Release(int64 frame, bool backward)
{
    // Forward reads keep the group before theirs while they read its
    // successor's key frame: a turn at a key frame goes back into it. They
    // keep the frames above them too, which a loop comes back to; the
    // capacity bounds them all.
    int64 low = backward ? Floor(frame) : std::max<int64>(fStream.GroupStartFor(std::max<int64>(frame - 1, 0)), 0);
    bool released = false;
    for (auto it = fFrames.begin(); it != fFrames.end();) {
        auto next = std::next(it);
        bool ahead = fJob.active && it->first >= fJob.keepFrom && it->first < fJob.end;
        bool landing = it->first >= fLandingLow && it->first <= fLandingHigh;
        if ((backward && it->first > frame && !ahead && !landing) || it->first < low) {
            Evict(it->first);
            released = true;
        }
        it = next;
    }
    if (released)
        fChanged.notify_all();
}

void FrameStore::CancelJob()
{
    if (!fJob.active)
        return;
    fJob.active = false;
    fJob.blocked = false;
    fJob.generation++;
    fChanged.notify_all();
}

void FrameStore::Prefetch(int64 frame)
{
    int64 group = fStream.GroupStartFor(frame);
    bool jumpAhead = fJumpFrom >= 0 && frame >= fJumpFrom && fJumpTo < fStream.CountFrames();
    int64 jumpGroup = jumpAhead ? fStream.GroupStartFor(fJumpFrom) : INT64_MIN;
    // Reads that jump up from this group never go below it.
    int64 previous = -1;
    bool below = jumpGroup != group && group > Floor(frame) && group > 0 &&
                 fStream.PreviousGroupStart(group, &previous);
    // The group below first: it is needed before the landing is.
    if (below && !StartJob(previous, group, Floor(frame)))
        return;
    bool nearJump = jumpAhead && (jumpGroup == group || (below && jumpGroup == previous));
    if (!nearJump) {
        fLandingLow = -1;
        fLandingHigh = -2;
        return;
    }
    StartJob(fStream.GroupStartFor(fJumpTo), fJumpTo + 1, 0, &fLandingLow);
    fLandingHigh = fJumpTo;
}

bool FrameStore::StartJob(int64 groupStart, int64 end, int64 floor, int64* keepFromOut)
{
    int64 first = std::max<int64>(groupStart, 0);
    int64 keepFrom = std::max({first, end - CapacityFrames() + 1, floor});
    if (keepFromOut)
        *keepFromOut = keepFrom;
    if (fJob.active && fJob.first == first && fJob.end == end && fJob.keepFrom == keepFrom)
        return false;
    int64 present = std::distance(fFrames.lower_bound(keepFrom), fFrames.lower_bound(end));
    if (present >= end - keepFrom)
        return true;
    CancelJob();
    fJob.active = true;
    fJob.blocked = false;
    fJob.first = first;
    fJob.keepFrom = keepFrom;
    fJob.end = end;
    fJob.groupStart = groupStart;
    fJob.generation++;
    if (!fAheadThread.joinable())
        fAheadThread = std::thread(&FrameStore::Ahead, this);
    fChanged.notify_all();
    return false;
}

void FrameStore::SetLoop(int64 start, int64 end, media_loop_mode mode)
{
    std::lock_guard<std::mutex> guard(fLock);
    int64 count = fStream.CountFrames();
    start = std::clamp<int64>(start, 0, count);
    end = std::clamp<int64>(end, start, count);
    fLoopMode = end - start >= 2 ? mode : B_MEDIA_NO_LOOP;
    fFloor = fLoopMode == B_MEDIA_NO_LOOP ? 0 : start;
    fJumpFrom = fJumpTo = -1;
    fLandingLow = -1;
    fLandingHigh = -2;
    if (fLoopMode == B_MEDIA_LOOP_BACKWARD) {
        fJumpFrom = start;
        fJumpTo = end - 1;
    }
    bool upward = fLoopMode == B_MEDIA_LOOP_FORWARD || fLoopMode == B_MEDIA_LOOP_BACK_AND_FORTH;
    fParkAt = upward ? start : -1;
    if (!upward && fParked)
        fParked->ParkAt(-1);
}

status_t FrameStore::Get(int64 frame, bool backward, AVFrame* out)
{
    av_frame_unref(out);
    if (frame < 0 || frame >= fStream.CountFrames())
        return B_LAST_BUFFER_ERROR;
    std::unique_lock<std::mutex> lock(fLock);
    if (!backward)
        CancelJob();
    else if (fLoopMode == B_MEDIA_NO_LOOP && fLastFrame >= 0 && frame > fLastFrame + 1) {
        fJumpFrom = fLastFrame;
        fJumpTo = frame;
    }
    bool waited = false;
    for (;;) {
        auto it = fFrames.find(frame);
        if (it != fFrames.end()) {
            if (av_frame_ref(out, it->second) < 0)
                return B_NO_MEMORY;
            break;
        }
        if (fJob.active && frame >= fJob.keepFrom && frame < fJob.end && !fJob.blocked) {
            if (!waited)
                fWaits++;
            waited = true;
            fChanged.wait(lock);
            continue;
        }
        if (fJob.active && frame >= fJob.first && frame < fJob.end)
            CancelJob();
        lock.unlock();
        status_t status = DecodeTo(frame, backward, out);
        lock.lock();
        if (status != B_OK)
            return status;
        break;
    }
    fLastFrame = frame;
    if (frame == fLandingHigh) {
        fLandingLow = -1;
        fLandingHigh = -2;
    }
    Release(frame, backward);
    if (backward)
        Prefetch(frame);
    if (fParkAt >= 0) {
        // Only now: the first read, often at that very frame, has it to itself.
        if (!fParked)
            fParked = std::make_unique<ParkedDecoder>(*fSource, fStream);
        fParked->ParkAt(fParkAt);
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
    int64 group = fStream.GroupStartFor(frame);
    int64 groupFirst = std::max<int64>(group, 0);
    int64 expected = fDecoder->ExpectedNext();
    bool reaches = expected >= groupFirst && expected <= frame;
    if (UseParked(frame, reaches ? expected : groupFirst, out))
        return B_OK;
    // The parked decoder may have taken the reading one's place.
    VideoDecoder& decoder = *fDecoder;
    expected = decoder.ExpectedNext();
    int64 keepFrom = groupFirst;
    if (backward) {
        std::lock_guard<std::mutex> guard(fLock);
        keepFrom = std::max({groupFirst, frame - CapacityFrames() + 1, Floor(frame)});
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
            Insert(number, fScratch, true);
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

void FrameStore::Ahead()
{
    pthread_setname_np(pthread_self(), "media ahead");
    AVFrame* frame = av_frame_alloc();
    std::unique_lock<std::mutex> lock(fLock);
    uint64 handled = 0;
    while (!fQuit) {
        if (fJob.active && !frame) {
            fJob.active = false;
            fChanged.notify_all();
        }
        if (!fJob.active || fJob.generation == handled) {
            fChanged.wait(lock);
            continue;
        }
        Job job = fJob;
        handled = job.generation;
        lock.unlock();
        if (!fAheadDecoder)
            fAheadDecoder = std::make_unique<VideoDecoder>(*fSource, fStream);
        int64 decodedBefore = fAheadDecoder->DecodedCount();
        status_t status = fAheadDecoder->SeekToGroup(job.groupStart);
        while (status == B_OK) {
            int64 number = 0;
            status = fAheadDecoder->Next(frame, &number);
            lock.lock();
            fAheadDecoded += fAheadDecoder->DecodedCount() - decodedBefore;
            decodedBefore = fAheadDecoder->DecodedCount();
            bool current = !fQuit && fJob.generation == job.generation;
            bool stop = status != B_OK || !current || number >= job.end;
            bool last = number == job.end - 1;
            if (!stop && number >= job.keepFrom && !fFrames.count(number)) {
                int64 bytes = FrameBytes(frame);
                if (fFrameBytes == 0)
                    fFrameBytes = bytes;
                while (current && fCachedBytes + bytes > CapacityBytes()) {
                    fJob.blocked = true;
                    fChanged.notify_all();
                    fChanged.wait(lock);
                    current = !fQuit && fJob.generation == job.generation;
                }
                if (current) {
                    fJob.blocked = false;
                    Insert(number, frame, false);
                    fChanged.notify_all();
                } else
                    stop = true;
            }
            lock.unlock();
            if (stop || last)
                break;
        }
        av_frame_unref(frame);
        lock.lock();
        if (fJob.generation == job.generation) {
            fJob.active = false;
            fJob.blocked = false;
        }
        fChanged.notify_all();
    }
    av_frame_free(&frame);
}

} // namespace kit_private
