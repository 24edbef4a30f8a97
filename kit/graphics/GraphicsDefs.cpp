/*
 * Defines the stock fill patterns and the bytes a pixel takes in a bitmap, where 0 marks an
 * unsupported colour space and makes BBitmap refuse it.
 */
#include "GraphicsDefs.h"

const pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
const pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};
const pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

int32 bytes_per_pixel(color_space space)
{
    switch (space) {
    case B_RGB32:
    case B_RGBA32:
    case B_RGB32_BIG:
        return 4;
    case B_RGB16:
    case B_RGB15:
    case B_RGBA15:
        return 2;
    case B_CMAP8:
    case B_GRAY8:
        return 1;
    default:
        return 0;
    }
}
