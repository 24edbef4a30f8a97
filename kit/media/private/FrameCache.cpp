/*
 * Keeps references to decoded frames in a map ordered by frame number. Insert adds a frame's bytes
 * to fBytes and Evict takes them off; the other evictions go through Evict, so the sum stays
 * right.
 */
#include "private/FrameCache.h"

#include <algorithm>
#include <iterator>

#include "private/VideoDecoder.h"

namespace kit_private
{

FrameCache::~FrameCache()
{
    for (auto& entry : fFrames)
        av_frame_free(&entry.second);
}

bool FrameCache::Get(int64 frame, AVFrame* out) const
{
    auto it = fFrames.find(frame);
    return it != fFrames.end() && av_frame_ref(out, it->second) >= 0;
}

void FrameCache::NoteFrameBytes(int64 bytes)
{
    if (fFrameBytes == 0)
        fFrameBytes = bytes;
}

void FrameCache::Insert(int64 frame, const AVFrame* source, int64 capacityBytes, bool mayEvict)
{
    // Replacing the entry would leak its AVFrame and count its bytes twice.
    if (Has(frame))
        return;
    int64 bytes = kit_private::FrameBytes(source);
    NoteFrameBytes(bytes);
    if (mayEvict) {
        while (!fFrames.empty() && fBytes + bytes > capacityBytes)
            EvictLowest();
    }
    // Can hold even after evicting everything, when one frame alone exceeds the capacity; it is
    // then not kept.
    if (fBytes + bytes > capacityBytes)
        return;
    AVFrame* copy = av_frame_alloc();
    if (!copy || av_frame_ref(copy, source) < 0) {
        av_frame_free(&copy);
        return;
    }
    fFrames[frame] = copy;
    fBytes += bytes;
    fPeakBytes = std::max(fPeakBytes, fBytes);
}

void FrameCache::Evict(int64 frame)
{
    auto it = fFrames.find(frame);
    if (it == fFrames.end())
        return;
    fBytes -= kit_private::FrameBytes(it->second);
    av_frame_free(&it->second);
    fFrames.erase(it);
}

void FrameCache::EvictLowest()
{
    if (!fFrames.empty())
        Evict(fFrames.begin()->first);
}

int64 FrameCache::CountKept(int64 from, int64 to) const
{
    if (to <= from)
        return 0;
    // Counts from up to but not including to: with 3, 5 and 9 kept, 3 to 9 gives 2.
    return std::distance(fFrames.lower_bound(from), fFrames.lower_bound(to));
}

} // namespace kit_private
