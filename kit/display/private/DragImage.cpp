/*
 * Turns a dragged bitmap into straight ARGB words and lays such an image over a B_RGB32 buffer.
 * The drawing mode is settled during the conversion, which folds it into each pixel's alpha, so
 * the blend looks at alpha alone. Both sides of the blend are packed without row padding: a pixel
 * sits at row * width + column.
 */
#include "private/DragImage.h"

#include <cstring>

#include "Bitmap.h"
#include "PixelFormats.h"

namespace kit_private
{

namespace
{

constexpr uint32 kTransparentRGB = ((uint32)B_TRANSPARENT_32_BIT.red << 16) |
                                   ((uint32)B_TRANSPARENT_32_BIT.green << 8) |
                                   B_TRANSPARENT_32_BIT.blue;

} // namespace

argb_image drag_image_argb(const BBitmap* image, drawing_mode mode)
{
    argb_image out;
    // The 0 by 0 result is harmless to blend_argb, whose loops then do not run.
    if (!image || !image->IsValid() || !image->Bits())
        return out;
    BRect b = image->Bounds();
    // Bounds have inclusive edges: 0 to 31 is 32 pixels.
    out.width = b.IntegerWidth() + 1;
    out.height = b.IntegerHeight() + 1;
    out.pixels.assign((size_t)out.width * out.height, 0);
    color_space space = image->ColorSpace();
    const uint8* bits = (const uint8*)image->Bits();
    int32 bpr = image->BytesPerRow();

    if (space == B_CMAP8) {
        const uint32* palette = palette_words();
        for (int32 y = 0; y < out.height; y++) {
            const uint8* row = bits + (size_t)y * bpr;
            uint32* dst = &out.pixels[(size_t)y * out.width];
            for (int32 x = 0; x < out.width; x++) {
                uint32 alpha = row[x] == B_TRANSPARENT_MAGIC_CMAP8 ? 0 : 0xff;
                // Transparent pixels are left out, or they would turn half visible.
                if (mode == B_OP_BLEND && alpha)
                    alpha = 0x80;
                dst[x] = (alpha << 24) | (palette[row[x]] & 0xffffff);
            }
        }
        return out;
    }
    // A fresh image, because `out` already has its size and zeroed pixels.
    if (space != B_RGB32 && space != B_RGBA32)
        return argb_image();
    for (int32 y = 0; y < out.height; y++) {
        const uint32* row = (const uint32*)(bits + (size_t)y * bpr);
        uint32* dst = &out.pixels[(size_t)y * out.width];
        for (int32 x = 0; x < out.width; x++) {
            uint32 rgb = row[x] & 0xffffff;
            uint32 alpha = 0xff;
            if (mode == B_OP_ALPHA)
                alpha = row[x] >> 24;
            else if (mode == B_OP_BLEND)
                alpha = 0x80;
            // Comes after the mode's choice, so the transparent colour overrides the pixel's own
            // alpha.
            if ((mode == B_OP_OVER || mode == B_OP_ALPHA) && rgb == kTransparentRGB)
                alpha = 0;
            dst[x] = (alpha << 24) | rgb;
        }
    }
    return out;
}

void blend_argb(const argb_image& image, int32 x, int32 y, uint32* dest, int32 destWidth,
                int32 destHeight)
{
    for (int32 row = 0; row < image.height; row++) {
        int32 dy = y + row;
        // Clipping by pixel lets the image hang over any edge, with x or y negative.
        if (dy < 0 || dy >= destHeight)
            continue;
        for (int32 col = 0; col < image.width; col++) {
            int32 dx = x + col;
            if (dx < 0 || dx >= destWidth)
                continue;
            uint32 s = image.pixels[(size_t)row * image.width + col];
            uint32 a = s >> 24;
            uint32& d = dest[(size_t)dy * destWidth + dx];
            if (a == 0xff) {
                d = s & 0xffffff;
            } else if (a) {
                uint32 result = 0;
                for (int shift = 0; shift <= 16; shift += 8) {
                    uint32 sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
                    // Adding 127 rounds to nearest: 200 over 101 at alpha 128 gives 38427 / 255,
                    // stored as 151, not 150.
                    result |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
                }
                d = result;
            }
        }
    }
}

} // namespace kit_private
