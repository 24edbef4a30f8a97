#pragma once
// A host bitmap's pixels as 32-bit words; no pixels (null bits) for a
// bitmap whose rows cannot hold a word per pixel.

#include "Bitmap.h"

struct HostFrame {
    uint32* bits;
    int32 bytesPerRow;
    int32 width;
    int32 height;

    explicit HostFrame(BBitmap* bitmap)
        : bits(static_cast<uint32*>(bitmap->Bits())), bytesPerRow(bitmap->BytesPerRow()),
          width(bitmap->Bounds().IntegerWidth() + 1), height(bitmap->Bounds().IntegerHeight() + 1)
    {
        if (width <= 0 || height <= 0 || bytesPerRow < width * 4)
            bits = nullptr;
    }
};
