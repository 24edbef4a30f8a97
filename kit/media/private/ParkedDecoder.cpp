/*
 * Decodes ahead to one chosen frame on a background thread and keeps it ready. ParkAt sets the
 * target and wakes Run, which seeks to the start of the frame's group, decodes forward and marks
 * the state parked or failed. Exchange swaps the ready decoder for the caller's and sends that one
 * to the same target. A generation number lets the thread notice, without taking the lock, that
 * its work is out of date.
 */
#include "private/ParkedDecoder.h"

#include <pthread.h>

namespace kit_private {

ParkedDecoder::ParkedDecoder(const MovieSource& source, const StreamInfo& stream,
                             PicturePool& pictures)
    : fSource(source), fStream(stream), fPictures(pictures), fHeld(av_frame_alloc())
{
}

ParkedDecoder::~ParkedDecoder()
{
    {
        std::lock_guard<std::mutex> guard(fLock);
        fQuit = true;
        // Makes the decoding loop stop after the frame in hand, so the join does not wait for the
        // whole way.
        fGeneration++;
    }
    fChanged.notify_all();
    if (fThread.joinable())
        fThread.join();
    av_frame_free(&fHeld);
}

void ParkedDecoder::ParkAt(int64 frame)
{
    std::lock_guard<std::mutex> guard(fLock);
    // A target that failed is not tried again by asking for it once more; another has to come
    // between.
    if (frame == fTarget || !fHeld)
        return;
    fTarget = frame;
    fGeneration++;
    av_frame_unref(fHeld);
    fHeldNumber = -1;
    if (frame < 0) {
        // A way under way ends at the next frame it decodes.
        fState = State::Idle;
    } else {
        if (!fDecoder)
            fDecoder = std::make_unique<VideoDecoder>(fSource, fStream, fPictures);
        fState = State::Working;
        if (!fThread.joinable())
            fThread = std::thread(&ParkedDecoder::Run, this);
    }
    fChanged.notify_all();
}

int64 ParkedDecoder::Target() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fTarget;
}

int64 ParkedDecoder::ParkedFrame() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fState == State::Parked ? fTarget : -1;
}

bool ParkedDecoder::WaitParked()
{
    std::unique_lock<std::mutex> lock(fLock);
    fChanged.wait(lock, [this] { return fState != State::Working; });
    return fState == State::Parked;
}

bool ParkedDecoder::HeldFrame(int64 frame, AVFrame* out)
{
    std::lock_guard<std::mutex> guard(fLock);
    return frame >= 0 && frame == fHeldNumber && av_frame_ref(out, fHeld) >= 0;
}

void ParkedDecoder::Exchange(std::unique_ptr<VideoDecoder>* decoder)
{
    std::lock_guard<std::mutex> guard(fLock);
    if (fState != State::Parked)
        return;
    // The thread leaves the decoder alone while parked, so it can be swapped here. fHeld is kept,
    // so HeldFrame goes on serving the target while the new decoder is on its way.
    fDecoder.swap(*decoder);
    if (!fDecoder)
        fDecoder = std::make_unique<VideoDecoder>(fSource, fStream, fPictures);
    fState = State::Working;
    fGeneration++;
    fChanged.notify_all();
}

int64 ParkedDecoder::DecodedCount() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fDecoded;
}

int64 ParkedDecoder::HeldBytes() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fHeldNumber >= 0 ? FrameBytes(fHeld) : 0;
}

void ParkedDecoder::Run()
{
    pthread_setname_np(pthread_self(), "media parked");
    AVFrame* frame = av_frame_alloc();
    std::unique_lock<std::mutex> lock(fLock);
    while (!fQuit) {
        if (fState != State::Working) {
            fChanged.wait(lock);
            continue;
        }
        uint64 generation = fGeneration;
        int64 target = fTarget;
        // Exchange and ParkAt leave the decoder alone while the state is Working.
        VideoDecoder* decoder = fDecoder.get();
        lock.unlock();
        int64 before = decoder->DecodedCount();
        status_t status =
            frame ? decoder->SeekToGroup(fStream.groups.GroupStartFor(target)) : B_NO_MEMORY;
        int64 number = -1;
        // With a group starting at 48 and a target of 50, frames 48 and 49 are decoded and passed
        // over, and 50 ends the loop. A step from 49 to 51 ends it too, but then counts as failed.
        while (status == B_OK && fGeneration == generation) {
            status = decoder->Next(frame, &number);
            if (status == B_OK && number >= target)
                break;
        }
        lock.lock();
        fDecoded += decoder->DecodedCount() - before;
        // If the target changed meanwhile, the result is dropped and the state stays as the newer
        // call set it.
        if (fGeneration == generation) {
            if (status == B_OK && number == target) {
                av_frame_unref(fHeld);
                av_frame_move_ref(fHeld, frame);
                fHeldNumber = target;
                fState = State::Parked;
            } else
                fState = State::Failed;
            fChanged.notify_all();
        }
        if (frame)
            av_frame_unref(frame);
    }
    av_frame_free(&frame);
}

} // namespace kit_private
