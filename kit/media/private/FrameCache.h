#pragma once
// The decoded frames a frame store keeps, by frame number, in the decoder's
// own format, and the memory they take. Not locked: the store's lock guards it.

#include <map>

#include "SupportDefs.h"
#include "private/FrameStorePolicy.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace kit_private
{

class FrameCache : public StoreContents
{
public:
    FrameCache() = default;
    ~FrameCache() override;
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;

    bool Has(int64 frame) const { return fFrames.count(frame) != 0; }
    // A new reference to the kept frame in out; false when it is not kept
    // or the reference cannot be made.
    bool Get(int64 frame, AVFrame* out) const;
    // Keeps a reference to source as frame, if it fits within capacityBytes.
    // With mayEvict, the lowest frames make room for it.
    void Insert(int64 frame, const AVFrame* source, int64 capacityBytes, bool mayEvict);
    void Evict(int64 frame);
    // The lowest frame: the one a forward read has passed and a backward
    // read needs last.
    void EvictLowest();
    // Evicts every frame that keep says is not wanted; true if any went.
    template <typename Predicate> bool EvictUnless(Predicate keep)
    {
        bool evicted = false;
        for (auto it = fFrames.begin(); it != fFrames.end();) {
            int64 frame = it->first;
            ++it;
            if (!keep(frame)) {
                Evict(frame);
                evicted = true;
            }
        }
        return evicted;
    }

    int64 CountKept(int64 from, int64 to) const override;
    int64 Bytes() const { return fBytes; }
    int64 PeakBytes() const { return fPeakBytes; }
    // One frame's memory, learnt from the first frame seen; 0 before.
    int64 FrameBytes() const { return fFrameBytes; }
    void NoteFrameBytes(int64 bytes);

private:
    std::map<int64, AVFrame*> fFrames;
    int64 fBytes = 0;
    int64 fPeakBytes = 0;
    int64 fFrameBytes = 0;
};

} // namespace kit_private
