#include "WhackerFilt.h"

#include "Bitmap.h"
#include "FramePixels.h"

namespace
{

// The truncated product cut to its low 8 bits; a product no int32 can hold
// (only a factor far outside 0..1 makes one) counts as 0.
uint32 scaled_byte(int32 value, float factor)
{
    float product = value * factor;
    if (!(product > -2147483648.0f && product < 2147483648.0f))
        return 0;
    return static_cast<uint32>(static_cast<int32>(product)) & 0xff;
}

} // namespace

WhackerFilt::WhackerFilt() : redScale(1.0f), greenScale(1.0f), blueScale(1.0f) {}

void WhackerFilt::BuildTables(float red, float green, float blue)
{
    for (int32 v = 0; v < 256; v++) {
        fRed[v] = scaled_byte(v, red) << 16;
        fGreen[v] = scaled_byte(v, green) << 8;
        fBlue[v] = scaled_byte(v, blue);
    }
    fTableScales[0] = red;
    fTableScales[1] = green;
    fTableScales[2] = blue;
    fTablesBuilt = true;
}

void WhackerFilt::Filter(BBitmap* bitmap)
{
    // A frame not in 32 bits has no pixels to scale.
    const FramePixels pixels = pixels_of(bitmap);
    if (pixels.bits != nullptr)
        FilterFrame(pixels.bits, pixels.bytesPerRow, pixels.width, pixels.height);
}

void WhackerFilt::FilterFrame(uint32* bits, int32 bytesPerRow, int32 width, int32 height)
{
    for (int32 i = 0; i < height; i++) {
        const float r = redScale.load(std::memory_order_relaxed);
        const float g = greenScale.load(std::memory_order_relaxed);
        const float b = blueScale.load(std::memory_order_relaxed);
        if (!fTablesBuilt || r != fTableScales[0] || g != fTableScales[1] || b != fTableScales[2])
            BuildTables(r, g, b);
        uint32* row = reinterpret_cast<uint32*>(reinterpret_cast<uint8*>(bits) +
                                                static_cast<intptr_t>(i) * bytesPerRow);
        for (int32 j = 0; j < width; j++) {
            const uint32 pixel = row[j];
            row[j] = fRed[(pixel >> 16) & 0xff] | fGreen[(pixel >> 8) & 0xff] | fBlue[pixel & 0xff];
        }
    }
}
