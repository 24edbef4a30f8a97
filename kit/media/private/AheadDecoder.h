#pragma once
// The frame store's decoder ahead: decodes one job at a time on a thread of
// its own and puts the frames the job keeps into the store's cache, waiting
// while the cache is full (FrameStorePolicy.h says what a job is).
//
// It works under the store's lock, which the store lends it with the cache:
// every method is called with that lock held, except the destructor, and
// the thread takes the lock whenever it touches the cache or the job. The
// store's condition variable is notified at every change either side makes.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "private/FrameCache.h"
#include "private/FrameStorePolicy.h"
#include "private/VideoDecoder.h"

namespace kit_private
{

class AheadDecoder
{
public:
    // capacityBytes tells, under the lock, how much the cache may hold.
    AheadDecoder(const MovieSource& source, const StreamInfo& stream, PicturePool& pictures,
                 std::mutex& lock, std::condition_variable& changed, FrameCache& cache,
                 std::function<int64()> capacityBytes);
    // Without the lock: ends the job under way and the thread.
    ~AheadDecoder();
    void Stop();
    // After Stop: lets go of the thread's decoder.
    void CloseDecoder() { fDecoder.reset(); }
    AheadDecoder(const AheadDecoder&) = delete;
    AheadDecoder& operator=(const AheadDecoder&) = delete;

    // Starts job in place of the one under way; the same job goes on as it is.
    void Start(const AheadJob& job);
    void Cancel();
    // The job under way, or null.
    const AheadJob* Running() const { return fActive ? &fJob : nullptr; }
    // The job under way will put frame into the cache: it keeps it and does
    // not wait for room.
    bool WillDeliver(int64 frame) const { return fActive && !fBlocked && fJob.Keeps(frame); }
    // The job under way decodes frame, kept or not.
    bool Decodes(int64 frame) const { return fActive && frame >= fJob.first && frame < fJob.end; }
    // The job under way waits for the reads to release frames.
    bool WaitsForRoom() const { return fActive && fBlocked; }
    int64 DecodedCount() const { return fDecoded; }
    // A job was ever started, so the thread has a decoder.
    bool Started() const { return fThread.joinable(); }

private:
    void Run();
    // With the lock held: puts frame number `number` into the cache once
    // there is room; false if the job was replaced meanwhile.
    bool Deliver(std::unique_lock<std::mutex>& lock, int64 number, const AVFrame* frame,
                 uint64 generation);
    bool Current(uint64 generation) const { return !fQuit && fGeneration == generation; }

    const MovieSource& fSource;
    const StreamInfo& fStream;
    PicturePool& fPictures;
    std::mutex& fLock;
    std::condition_variable& fChanged;
    FrameCache& fCache;
    std::function<int64()> fCapacityBytes;
    AheadJob fJob;
    bool fActive = false;
    // Waiting for the reads to release frames before it can keep the next.
    bool fBlocked = false;
    uint64 fGeneration = 0;
    bool fQuit = false;
    int64 fDecoded = 0;
    std::unique_ptr<VideoDecoder> fDecoder;
    std::thread fThread;
};

} // namespace kit_private
