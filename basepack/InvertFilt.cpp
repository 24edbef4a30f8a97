#include "InvertFilt.h"

void
invert_frame(uint32* bits, int32 bytesPerRow, int32 width, int32 height)
{
    for (int32 i = 0; i < height; i++) {
        uint32* row = reinterpret_cast<uint32*>(reinterpret_cast<uint8*>(bits) +
                                                static_cast<intptr_t>(i) * bytesPerRow);
        for (int32 j = 0; j < width; j++)
            row[j] = ~row[j] & 0x00ffffff;
    }
}
