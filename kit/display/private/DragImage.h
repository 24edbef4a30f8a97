#pragma once
// A drag image as straight (not premultiplied) ARGB words, alpha in bits 24-31.

#include <vector>

#include "GraphicsDefs.h"
#include "SupportDefs.h"

class BBitmap;

namespace kit_private
{

struct argb_image {
    int32 width = 0;
    int32 height = 0;
    std::vector<uint32> pixels;
};

// Transparent where the drawing mode would leave the screen alone:
// B_TRANSPARENT_32_BIT pixels under B_OP_OVER, palette index 255, the pixel
// alpha under B_OP_ALPHA, half of everything under B_OP_BLEND.
argb_image drag_image_argb(const BBitmap* image, drawing_mode mode);

// Blends `image` into a B_RGB32 buffer with its top left corner at (x, y).
void blend_argb(const argb_image& image, int32 x, int32 y, uint32* dest, int32 destWidth,
                int32 destHeight);

} // namespace kit_private
