#include "WhackerFilt.h"

#include <cmath>

#include "Bitmap.h"
#include "FramePixels.h"
#include "VectorClones.h"

namespace
{

// No product of a byte and a factor up to this size leaves the int32 range.
constexpr float kTameFactor = 8388608.0f;

// trunc(value x factor) in float, cut to its low 8 bits. Guarded, a product
// no int32 can hold (only a factor far outside 0..1 makes one) counts as 0;
// unguarded, the caller has made sure there is none.
template <bool Guarded> uint32 scaled_byte(uint32 value, float factor)
{
    float product = static_cast<float>(static_cast<int32>(value)) * factor;
    if (Guarded)
        product = product > -2147483648.0f && product < 2147483648.0f ? product : 0.0f;
    return static_cast<uint32>(static_cast<int32>(product)) & 0xff;
}

// Three conversions and multiplications per pixel, with no table to look up,
// so the loop is vectorised.
template <bool Guarded>
VECTOR_CLONES void whack_row(uint32* row, int32 count, float red, float green, float blue)
{
    for (int32 j = 0; j < count; j++) {
        const uint32 pixel = row[j];
        row[j] = scaled_byte<Guarded>((pixel >> 16) & 0xff, red) << 16 |
                 scaled_byte<Guarded>((pixel >> 8) & 0xff, green) << 8 |
                 scaled_byte<Guarded>(pixel & 0xff, blue);
    }
}

bool tame(float factor)
{
    return std::fabs(factor) <= kTameFactor;
}

} // namespace

WhackerFilt::WhackerFilt() : redScale(1.0f), greenScale(1.0f), blueScale(1.0f) {}

void WhackerFilt::Filter(BBitmap* bitmap)
{
    // A frame not in 32 bits has no pixels to scale.
    const FramePixels pixels = pixels_of(bitmap);
    if (pixels.bits != nullptr)
        FilterFrame(pixels.bits, pixels.bytesPerRow, pixels.width, pixels.height);
}

void WhackerFilt::FilterFrame(uint32* bits, int32 bytesPerRow, int32 width, int32 height)
{
    bands.Run(height, int64(bytesPerRow) * height, [&](int32 first, int32 end, int32) {
        for (int32 i = first; i < end; i++) {
            const float r = redScale.load(std::memory_order_relaxed);
            const float g = greenScale.load(std::memory_order_relaxed);
            const float b = blueScale.load(std::memory_order_relaxed);
            uint32* row = reinterpret_cast<uint32*>(reinterpret_cast<uint8*>(bits) +
                                                    static_cast<intptr_t>(i) * bytesPerRow);
            if (tame(r) && tame(g) && tame(b))
                whack_row<false>(row, width, r, g, b);
            else
                whack_row<true>(row, width, r, g, b);
        }
    });
}
