#pragma once
// A second decoder that waits at the frame a loop lands on: on a thread of
// its own it decodes from the key frame up to that frame, keeps it, and
// stops there. When the reads jump to the frame, the frame is served at
// once, and the reads go on with this decoder, which the reader's own
// decoder replaces here to wait for the next jump.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "private/VideoDecoder.h"

namespace kit_private {

class ParkedDecoder {
public:
    ParkedDecoder(const MovieSource& source, const StreamInfo& stream, PicturePool& pictures);
    ~ParkedDecoder();
    ParkedDecoder(const ParkedDecoder&) = delete;
    ParkedDecoder& operator=(const ParkedDecoder&) = delete;

    // Parks at frame (-1: nowhere), in the background. The same frame again
    // changes nothing.
    void ParkAt(int64 frame);
    // The frame it is parked at or on its way to; -1 for none.
    int64 Target() const;
    // The target once it is parked there, else -1.
    int64 ParkedFrame() const;
    // Waits for the way to the target to end; true when parked there.
    bool WaitParked();
    // A new reference to the target frame, once it has been reached; false
    // while it has not.
    bool HeldFrame(int64 frame, AVFrame* out);
    // Gives the caller the parked decoder, which delivers the frame after the
    // target next, and parks the caller's decoder at the target in its place.
    // Only when parked.
    void Exchange(std::unique_ptr<VideoDecoder>* decoder);

    int64 DecodedCount() const;
    int64 HeldBytes() const;

private:
    enum class State { Idle, Working, Parked, Failed };

    void Run();

    const MovieSource& fSource;
    const StreamInfo& fStream;
    PicturePool& fPictures;
    mutable std::mutex fLock;
    std::condition_variable fChanged;
    std::unique_ptr<VideoDecoder> fDecoder;
    AVFrame* fHeld;
    int64 fHeldNumber = -1;
    State fState = State::Idle;
    int64 fTarget = -1;
    // Read without the lock by the decoding thread, to give up a stale way early.
    std::atomic<uint64> fGeneration{0};
    int64 fDecoded = 0;
    bool fQuit = false;
    std::thread fThread;
};

} // namespace kit_private
