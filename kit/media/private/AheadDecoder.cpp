/*
 * Decodes frames ahead of the reads on a background thread and puts them into the shared cache.
 * Start and Cancel only change the job and raise fGeneration under the lock. Run copies the job,
 * decodes with the lock released, and compares generations when it has the lock again, so a
 * replaced job ends at its next frame. Deliver holds a frame back while the cache is full.
 */
#include "private/AheadDecoder.h"

#include <pthread.h>

namespace kit_private
{

AheadDecoder::AheadDecoder(const MovieSource& source, const StreamInfo& stream,
                           PicturePool& pictures, std::mutex& lock,
                           std::condition_variable& changed, FrameCache& cache,
                           std::function<int64()> capacityBytes)
    : fSource(source), fStream(stream), fPictures(pictures), fLock(lock), fChanged(changed),
      fCache(cache), fCapacityBytes(std::move(capacityBytes))
{
}

AheadDecoder::~AheadDecoder()
{
    Stop();
}

// Takes the lock itself, so the caller must not hold it: the thread being joined needs the lock to
// leave. A second call, as from the destructor, finds nothing to join.
void AheadDecoder::Stop()
{
    {
        std::lock_guard<std::mutex> guard(fLock);
        fQuit = true;
        Cancel();
    }
    fChanged.notify_all();
    if (fThread.joinable())
        fThread.join();
}

void AheadDecoder::Start(const AheadJob& job)
{
    if (fActive && fJob == job)
        return;
    fJob = job;
    fActive = true;
    fBlocked = false;
    fGeneration++;
    if (!fThread.joinable())
        fThread = std::thread(&AheadDecoder::Run, this);
    fChanged.notify_all();
}

void AheadDecoder::Cancel()
{
    if (!fActive)
        return;
    fActive = false;
    fBlocked = false;
    fGeneration++;
    fChanged.notify_all();
}

bool AheadDecoder::Deliver(std::unique_lock<std::mutex>& lock, int64 number, const AVFrame* frame,
                           uint64 generation)
{
    int64 bytes = FrameBytes(frame);
    fCache.NoteFrameBytes(bytes);
    // The capacity is asked afresh at every wakeup because it changes. With 10 MB frames and room
    // for 100 MB, a cache of 95 MB makes it wait until 90 MB or less are kept.
    while (Current(generation) && fCache.Bytes() + bytes > fCapacityBytes()) {
        fBlocked = true;
        fChanged.notify_all();
        fChanged.wait(lock);
    }
    if (!Current(generation))
        return false;
    fBlocked = false;
    fCache.Insert(number, frame, fCapacityBytes(), false);
    fChanged.notify_all();
    return true;
}

void AheadDecoder::Run()
{
    pthread_setname_np(pthread_self(), "media ahead");
    AVFrame* frame = av_frame_alloc();
    std::unique_lock<std::mutex> lock(fLock);
    uint64 handled = 0;
    while (!fQuit) {
        // Without a frame to decode into, the job is dropped, so that no read waits for it.
        if (fActive && !frame) {
            fActive = false;
            fChanged.notify_all();
        }
        if (!fActive || fGeneration == handled) {
            fChanged.wait(lock);
            continue;
        }
        AheadJob job = fJob;
        uint64 generation = handled = fGeneration;
        lock.unlock();
        // The decoder is the thread's alone; only the counts are shared.
        if (!fDecoder)
            fDecoder = std::make_unique<VideoDecoder>(fSource, fStream, fPictures);
        int64 decodedBefore = fDecoder->DecodedCount();
        status_t status = fDecoder->SeekToGroup(job.groupStart);
        while (status == B_OK) {
            int64 number = 0;
            status = fDecoder->Next(frame, &number);
            lock.lock();
            fDecoded += fDecoder->DecodedCount() - decodedBefore;
            decodedBefore = fDecoder->DecodedCount();
            bool stop = status != B_OK || !Current(generation) || number >= job.end;
            // With end 30, frame 29 is delivered and the loop ends without decoding 30.
            bool last = number == job.end - 1;
            if (!stop && job.Keeps(number) && !fCache.Has(number))
                stop = !Deliver(lock, number, frame, generation);
            lock.unlock();
            if (stop || last)
                break;
        }
        av_frame_unref(frame);
        lock.lock();
        // A job started meanwhile has its own generation, and its flags must stand; the next turn
        // picks it up.
        if (fGeneration == generation) {
            fActive = false;
            fBlocked = false;
        }
        fChanged.notify_all();
    }
    av_frame_free(&frame);
}

} // namespace kit_private
