/*
 * Keeps the state, counters and time span of one movie in atomics, so threads can update and read
 * them without a lock. The state is stored with release and loaded with acquire, which carries the
 * failure status along with it. The rest is relaxed, so the numbers Read collects may stem from
 * slightly different moments.
 */
#pragma once
// The state and counters of a movie being written: set by the caller's
// thread, the encoders and the writer, read by anyone at any time.

#include <atomic>
#include <cstdint>

#include "MediaDefs.h"

namespace kit_private
{

struct WriteProgress {
    std::atomic<int32> state{B_MEDIA_WRITE_CONNECTING};
    std::atomic<status_t> status{B_OK};
    std::atomic<int64> framesWritten{0};
    std::atomic<int64> framesDropped{0};
    std::atomic<int64> bytesWritten{0};
    std::atomic<int32> connectionAttempts{0};
    std::atomic<int32> reconnections{0};
    // Marks a time not yet noted; zero would not do, as it can be a real time.
    static constexpr bigtime_t kNoTime = INT64_MIN;
    std::atomic<bigtime_t> firstTime{kNoTime};
    std::atomic<bigtime_t> lastTime{kNoTime};

    media_write_state State() const
    {
        return (media_write_state)state.load(std::memory_order_acquire);
    }
    void SetState(media_write_state value) { state.store(value, std::memory_order_release); }

    // The status that refuses new frames: set once writing failed for good.
    status_t Failure() const
    {
        return State() == B_MEDIA_WRITE_FAILED ? status.load(std::memory_order_relaxed) : B_OK;
    }
    void Fail(status_t why)
    {
        // The reason goes in before the state, so whoever sees B_MEDIA_WRITE_FAILED also sees why.
        status.store(why, std::memory_order_relaxed);
        SetState(B_MEDIA_WRITE_FAILED);
    }

    void NoteTime(bigtime_t time)
    {
        // A local copy, because a failed exchange overwrites its expected value. Only the first
        // call sets firstTime.
        bigtime_t none = kNoTime;
        firstTime.compare_exchange_strong(none, time, std::memory_order_relaxed);
        lastTime.store(time, std::memory_order_relaxed);
    }

    void Read(media_write_stats* stats) const
    {
        stats->state = State();
        stats->status = status.load(std::memory_order_relaxed);
        bigtime_t first = firstTime.load(std::memory_order_relaxed);
        bigtime_t last = lastTime.load(std::memory_order_relaxed);
        // Zero until a time is noted, and also if the last lies before the first. Times 40000,
        // 80000 and 120000 give 80000.
        stats->elapsed = first == kNoTime || last == kNoTime || last < first ? 0 : last - first;
        stats->frames_written = framesWritten.load(std::memory_order_relaxed);
        stats->frames_dropped = framesDropped.load(std::memory_order_relaxed);
        stats->bytes_written = bytesWritten.load(std::memory_order_relaxed);
        stats->connection_attempts = connectionAttempts.load(std::memory_order_relaxed);
        stats->reconnections = reconnections.load(std::memory_order_relaxed);
    }
};

} // namespace kit_private
