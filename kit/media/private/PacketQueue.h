#pragma once
// Encoded packets on their way from the tracks' encoding threads to the
// writing thread, bounded in bytes. An encoder waits while it is full, so
// a slow disk or network backs up into the frame queues, where the caller's
// frames are dropped instead. While a stream is down the queue discards
// what is pushed, so that no encoder waits for a connection.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "SupportDefs.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace kit_private
{

class PacketQueue
{
public:
    // dropped is called, without the lock, for each packet thrown away.
    PacketQueue(int tracks, std::function<void(const AVPacket*)> dropped);
    ~PacketQueue();
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    // Takes the packet (its stream_index names the track).
    void Push(AVPacket* packet);
    void EndTrack();

    enum Result { kPacket, kAllEnded };
    // The next packet for the writer, waiting for one; kAllEnded once every
    // track ended and nothing is left.
    Result Pop(AVPacket** packet);

    // Throws away what is queued, and from then on what is pushed, until
    // SetDiscarding(false).
    void SetDiscarding(bool discarding);

private:
    void DropAll(std::unique_lock<std::mutex>& hold);

    std::mutex fLock;
    std::condition_variable fChanged;
    std::deque<AVPacket*> fPackets;
    std::function<void(const AVPacket*)> fDropped;
    int64 fBytes = 0;
    int fOpenTracks;
    bool fDiscarding = false;
};

} // namespace kit_private
