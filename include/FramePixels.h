#pragma once
// A frame's pixels as the kernels walk them: raw 32-bit words, width x height,
// rows bytesPerRow apart. Header-only, so each add-on carries its own copy.
//
// The bounds say how many pixels a bitmap should have, the bitmap how many
// it holds. Bounds that are not whole numbers make the two differ by one
// (the ceiling of the extent against the rows and columns stored), so every
// walk is cut to what the bitmap holds and never leaves its memory.

#include <algorithm>

#include "Bitmap.h"
#include "GraphicsDefs.h"
#include "Rect.h"
#include "SupportDefs.h"

inline int32 rows_held(const BBitmap* bitmap)
{
    const int32 bytesPerRow = bitmap->BytesPerRow();
    if (bitmap->Bits() == nullptr || bytesPerRow <= 0)
        return 0;
    return std::min(bitmap->Bounds().IntegerHeight() + 1, bitmap->BitsLength() / bytesPerRow);
}

inline int32 columns_held(const BBitmap* bitmap)
{
    const int32 bytesPerPixel = bytes_per_pixel(bitmap->ColorSpace());
    if (bitmap->Bits() == nullptr || bytesPerPixel <= 0)
        return 0;
    return std::min(bitmap->Bounds().IntegerWidth() + 1, bitmap->BytesPerRow() / bytesPerPixel);
}

struct FramePixels {
    uint32* bits; // null: no pixels to offer
    int32 bytesPerRow;
    int32 width;
    int32 height;
};

// A bitmap without one word per pixel (not a 32-bit colour space) has no
// pixels to offer: its bits come back null.
inline FramePixels pixels_of(BBitmap* bitmap)
{
    if (bitmap == nullptr || bytes_per_pixel(bitmap->ColorSpace()) != 4)
        return FramePixels{nullptr, 0, 0, 0};
    return FramePixels{static_cast<uint32*>(bitmap->Bits()), bitmap->BytesPerRow(),
                       columns_held(bitmap), rows_held(bitmap)};
}
