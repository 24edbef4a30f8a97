/*
 * Plays a live source on a thread of its own and lets callers pick up the newest frame as a
 * bitmap. The thread opens a connection, times each decoded frame and moves it into a single slot;
 * when a session fails it waits, then connects anew. Callers wait for a sequence number, read the
 * slot or ask for the status, all under one lock shared with the thread. One condition variable
 * announces both new frames and the stop, and destruction sets the stop, wakes the waiters and
 * joins the thread before the state goes away.
 */
#include "LiveStream.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Bitmap.h"
#include "OS.h"
#include "private/LiveClock.h"
#include "private/LiveConnection.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace kit_private
{

namespace
{

constexpr bigtime_t kFirstPause = 100000;
constexpr bigtime_t kLongestPause = 2000000;
// Silence shown as "no signal", and the silence after which the session is
// given up and opened anew.
constexpr bigtime_t kNoSignalAfter = 1000000;
constexpr bigtime_t kLostAfter = 3000000;

} // namespace

// What the playing thread and the callers share. lock guards status, latest, sequence,
// sequenceRead and arrival; source never changes, and reading belongs to the playing thread.
struct LiveStreamState {
    explicit LiveStreamState(const live_source& source) : source(source) {}
    ~LiveStreamState()
    {
        av_frame_free(&latest);
        av_frame_free(&reading);
        sws_freeContext(converter);
    }

    void Run();
    status_t Play(LiveConnection* connection, BString* reason);
    void Publish(AVFrame* frame, bigtime_t now, bigtime_t period);
    void SetState(live_state state, status_t error, const BString& reason);
    bool Pause(bigtime_t duration);

    const live_source source;
    LiveWaits waits;

    mutable std::mutex lock;
    std::condition_variable changed;
    live_status status;
    AVFrame* latest = av_frame_alloc();
    int64 sequence = 0;
    // The sequence number of the last frame ReadFrame took, by which Publish tells whether a frame
    // was replaced unread.
    int64 sequenceRead = 0;
    bigtime_t arrival = 0;

    // The reading thread's own.
    AVFrame* reading = av_frame_alloc();
    // ReadFrame uses this outside the lock, so only one thread at a time may be in ReadFrame. It
    // is kept between calls so that frames of unchanged size and format reuse it.
    SwsContext* converter = nullptr;

    std::thread thread;
};

void LiveStreamState::SetState(live_state state, status_t error, const BString& reason)
{
    std::lock_guard<std::mutex> guard(lock);
    status.state = state;
    status.error = error;
    status.reason = reason;
}

// True when the whole time has passed, false when the stream is stopping. It waits on changed
// rather than sleeping, so that the destructor can cut it short.
bool LiveStreamState::Pause(bigtime_t duration)
{
    std::unique_lock<std::mutex> guard(lock);
    return !changed.wait_for(guard, std::chrono::microseconds(duration),
                             [this] { return waits.stop.load(); });
}

void LiveStreamState::Run()
{
    bigtime_t pause = kFirstPause;
    while (!waits.stop) {
        LiveConnection connection(source, &waits);
        BString reason;
        status_t status = connection.Open(&reason);
        if (status == B_OK) {
            // Read without the lock because this same thread is the only one that writes sequence,
            // in Publish.
            int64 before = sequence;
            status = Play(&connection, &reason);
            // Only a published frame resets the pause: a source that opens but delivers nothing
            // keeps being retried more slowly.
            if (sequence != before)
                pause = kFirstPause;
        }
        if (waits.stop)
            break;
        SetState(B_LIVE_RECONNECTING, status, reason);
        if (!Pause(pause))
            break;
        // Successive failures wait 100, 200, 400, 800 and 1600 ms, then 2000 ms each time.
        pause = std::min(pause * 2, kLongestPause);
    }
}

// Runs one session until NextFrame fails, whose status it returns, or until the stop, which gives
// B_CANCELED. The clock is made anew for each session, so no timing carries over from the previous
// connection.
status_t LiveStreamState::Play(LiveConnection* connection, BString* reason)
{
    waits.giveUpAfter = kLostAfter;
    const bigtime_t declared = connection->DeclaredPeriod();
    LiveClock clock(connection->Bursty());
    // Grabbers do not look at the interrupt callback: stop is seen here.
    while (!waits.stop) {
        status_t result = connection->NextFrame(reading, reason);
        if (result != B_OK)
            return result;
        bigtime_t showAt;
        if (clock.Judge(connection->PresentationTime(reading), system_time(), &showAt) ==
            LiveClock::DROP) {
            connection->SkipToKeyFrame();
            std::lock_guard<std::mutex> guard(lock);
            // A frame dropped here never reaches Publish, so it is counted as decoded here as
            // well.
            status.framesDecoded++;
            status.framesDropped++;
            av_frame_unref(reading);
            continue;
        }
        // An early frame is held until its time; one already due is published at once. The time is
        // read again because judging the frame took some.
        bigtime_t wait = showAt - system_time();
        if (wait > 0 && !Pause(wait))
            return B_CANCELED;
        Publish(reading, system_time(), declared > 0 ? declared : clock.MeasuredPeriod());
    }
    return B_CANCELED;
}

void LiveStreamState::Publish(AVFrame* frame, bigtime_t now, bigtime_t period)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // The frame about to be replaced was never read. If frame 5 is published while
        // sequenceRead is 4, the arrival of frame 6 counts one drop; the first frame finds both at
        // 0 and counts none.
        if (sequence > sequenceRead)
            status.framesDropped++;
        // av_frame_move_ref does not release what its target holds, so latest must be emptied
        // first. The move copies no pixels and leaves the source frame blank for the next decode.
        av_frame_unref(latest);
        av_frame_move_ref(latest, frame);
        sequence++;
        arrival = now;
        status.framesDecoded++;
        status.state = B_LIVE_PLAYING;
        status.error = B_OK;
        status.reason = "";
        status.width = latest->width;
        status.height = latest->height;
        status.framePeriod = period;
    }
    changed.notify_all();
}

} // namespace kit_private

using kit_private::LiveStreamState;

BLiveStream::BLiveStream(const live_source& source)
    : fState(std::make_unique<LiveStreamState>(source))
{
    // The status is set before the thread starts, so it needs no lock. The thread keeps a plain
    // pointer to the state, valid because the destructor joins it first.
    LiveStreamState* state = fState.get();
    state->status.state = B_LIVE_CONNECTING;
    state->thread = std::thread([state] { state->Run(); });
}

BLiveStream::~BLiveStream()
{
    {
        // Setting stop under the lock keeps it from falling between a waiter's check and its
        // sleep, where the wake-up would be missed.
        std::lock_guard<std::mutex> guard(fState->lock);
        fState->waits.stop = true;
    }
    fState->changed.notify_all();
    fState->thread.join();
}

// Waits for a sequence number above after, so passing the last one seen waits for something newer.
// Frames may be skipped: after 5, info may describe frame 8. A negative timeout counts as zero,
// and a stop also gives B_TIMED_OUT.
status_t BLiveStream::WaitForFrame(int64 after, bigtime_t timeout, live_frame_info* info)
{
    LiveStreamState* state = fState.get();
    std::unique_lock<std::mutex> guard(state->lock);
    bool arrived =
        state->changed.wait_for(guard, std::chrono::microseconds(std::max<bigtime_t>(timeout, 0)),
                                [&] { return state->sequence > after || state->waits.stop; });
    if (!arrived || state->sequence <= after)
        return B_TIMED_OUT;
    if (info != nullptr) {
        info->width = state->latest->width;
        info->height = state->latest->height;
        info->sequence = state->sequence;
        info->arrivalTime = state->arrival;
        info->framePeriod = state->status.framePeriod;
    }
    return B_OK;
}

// Under the lock it takes only a reference to the newest frame; the slow conversion follows
// unlocked, so the playing thread can go on publishing. Once a frame exists, info is filled even
// if the bitmap is null or of the wrong size, so a caller can learn the size to allocate.
status_t BLiveStream::ReadFrame(BBitmap* bitmap, live_frame_info* info)
{
    LiveStreamState* state = fState.get();
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr)
        return B_NO_MEMORY;
    live_frame_info newest;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        if (state->sequence == 0) {
            av_frame_free(&frame);
            return B_NO_INIT;
        }
        newest.width = state->latest->width;
        newest.height = state->latest->height;
        newest.sequence = state->sequence;
        newest.arrivalTime = state->arrival;
        newest.framePeriod = state->status.framePeriod;
        // Bounds are inclusive: a bitmap 1920 pixels wide has an IntegerWidth of 1919.
        if (bitmap != nullptr && (uint32)bitmap->Bounds().IntegerWidth() + 1 == newest.width &&
            (uint32)bitmap->Bounds().IntegerHeight() + 1 == newest.height) {
            av_frame_ref(frame, state->latest);
            state->sequenceRead = state->sequence;
        }
    }
    if (info != nullptr)
        *info = newest;
    // A width of 0 means that no reference was taken above, because the bitmap was null or did not
    // match.
    if (frame->width == 0) {
        av_frame_free(&frame);
        return bitmap == nullptr ? B_BAD_VALUE : B_MISMATCHED_VALUES;
    }
    status_t result = bitmap->ColorSpace() == B_RGB32 ? B_OK : B_BAD_VALUE;
    if (result == B_OK) {
        // The conversion runs here, on the reading thread, so that frames
        // nobody reads cost no conversion.
        state->converter = sws_getCachedContext(
            state->converter, frame->width, frame->height, (AVPixelFormat)frame->format,
            frame->width, frame->height, AV_PIX_FMT_BGR0, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (state->converter == nullptr) {
            result = B_MEDIA_BAD_FORMAT;
        } else {
            uint8_t* planes[4] = {static_cast<uint8_t*>(bitmap->Bits()), nullptr, nullptr, nullptr};
            int strides[4] = {(int)bitmap->BytesPerRow(), 0, 0, 0};
            sws_scale(state->converter, frame->data, frame->linesize, 0, frame->height, planes,
                      strides);
        }
    }
    av_frame_free(&frame);
    return result;
}

void BLiveStream::GetStatus(live_status* status) const
{
    LiveStreamState* state = fState.get();
    std::lock_guard<std::mutex> guard(state->lock);
    *status = state->status;
    // No signal is worked out only in the caller's copy. The stored state stays B_LIVE_PLAYING, so
    // the next frame ends the silence by renewing arrival.
    if (status->state == B_LIVE_PLAYING &&
        system_time() - state->arrival > kit_private::kNoSignalAfter)
        status->state = B_LIVE_NO_SIGNAL;
}
