#include "SuperMix.h"

#include "VectorClones.h"

namespace
{

// (A x (256 - alpha) + B x alpha) >> 8 per channel, red and blue side by side
// in one word: neither lane's sum reaches 65536, so they never carry into each other.
VECTOR_CLONES void blend_row(const uint32* back, const uint32* over, uint32* out, int32 count,
                             uint32 alpha)
{
    const uint32 backWeight = 256 - alpha;
    for (int32 j = 0; j < count; j++) {
        const uint32 a = back[j], b = over[j];
        const uint32 redBlue = ((a & 0x00ff00ff) * backWeight + (b & 0x00ff00ff) * alpha) >> 8;
        const uint32 green = ((a & 0x0000ff00) * backWeight + (b & 0x0000ff00) * alpha) >> 8;
        out[j] = (redBlue & 0x00ff00ff) | (green & 0x0000ff00);
    }
}

// The weight is read for every row, so a slider move shows part way through a frame.
struct AlphaRow {
    const std::atomic<uint8>& alpha;
    auto ForRow() const
    {
        return [weight = uint32(alpha.load(std::memory_order_relaxed))](
                   const uint32* back, const uint32* over, uint32* out, int32 count) {
            blend_row(back, over, out, count, weight);
        };
    }
};

} // namespace

SuperMix::SuperMix() : alpha(127) {}

void SuperMix::SetAlpha(uint8 value)
{
    alpha.store(value, std::memory_order_relaxed);
}

void SuperMix::Mix(BBitmap* back, BBitmap* over, BBitmap* output)
{
    WriteRows(back, over, output, AlphaRow{alpha});
}

void SuperMix::MixFrames(const Frame* back, const Frame* over, const Frame& output)
{
    WriteRows(back, over, output, AlphaRow{alpha});
}
