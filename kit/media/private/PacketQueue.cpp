/*
 * Passes packets from the encoding threads to one writer under a single lock. Push blocks while
 * the queue is full and Pop while it is empty, and both sleep on the same condition variable, so a
 * change wakes all waiters to test their own condition again. The queue owns a packet from Push
 * until Pop hands it over or it is dropped.
 */
#include "private/PacketQueue.h"

#include <vector>

namespace kit_private
{

namespace
{

// A few seconds of a high-rate H.264 stream, some 16 frames of 1080p FFV1.
constexpr int64 kMaxBytes = 64 << 20;
constexpr size_t kMaxPackets = 1024;

} // namespace

PacketQueue::PacketQueue(int tracks, std::function<void(const AVPacket*)> dropped)
    : fDropped(std::move(dropped)), fOpenTracks(tracks)
{
}

PacketQueue::~PacketQueue()
{
    for (AVPacket* packet : fPackets)
        av_packet_free(&packet);
}

void PacketQueue::Push(AVPacket* packet)
{
    std::unique_lock<std::mutex> hold(fLock);
    // An empty queue takes a packet of any size, else one above 64 MiB could wait forever. The
    // total is tested before adding, so it can pass the limit by one packet.
    fChanged.wait(hold, [this] {
        return fDiscarding || fPackets.empty() ||
               (fBytes < kMaxBytes && fPackets.size() < kMaxPackets);
    });
    if (fDiscarding) {
        hold.unlock();
        fDropped(packet);
        av_packet_free(&packet);
        return;
    }
    fBytes += packet->size;
    fPackets.push_back(packet);
    hold.unlock();
    fChanged.notify_all();
}

void PacketQueue::EndTrack()
{
    {
        std::lock_guard<std::mutex> hold(fLock);
        fOpenTracks--;
    }
    fChanged.notify_all();
}

PacketQueue::Result PacketQueue::Pop(AVPacket** packet)
{
    std::unique_lock<std::mutex> hold(fLock);
    fChanged.wait(hold, [this] { return !fPackets.empty() || fOpenTracks <= 0; });
    // Packets left when the last track ends are still delivered first.
    if (fPackets.empty())
        return kAllEnded;
    *packet = fPackets.front();
    fPackets.pop_front();
    fBytes -= (*packet)->size;
    hold.unlock();
    fChanged.notify_all();
    return kPacket;
}

void PacketQueue::SetDiscarding(bool discarding)
{
    std::unique_lock<std::mutex> hold(fLock);
    fDiscarding = discarding;
    if (discarding)
        DropAll(hold);
    else
        hold.unlock();
    fChanged.notify_all();
}

// Returns with the lock released: the packets are moved to a list first, so that the callback runs
// unlocked.
void PacketQueue::DropAll(std::unique_lock<std::mutex>& hold)
{
    std::vector<AVPacket*> dropped(fPackets.begin(), fPackets.end());
    fPackets.clear();
    fBytes = 0;
    hold.unlock();
    for (AVPacket* packet : dropped) {
        fDropped(packet);
        av_packet_free(&packet);
    }
}

} // namespace kit_private
