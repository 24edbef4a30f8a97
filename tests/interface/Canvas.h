#pragma once
// A bitmap with one view covering it, locked for drawing.

#include <Bitmap.h>
#include <View.h>

#include <cstring>

struct Canvas {
    BBitmap bitmap;
    BView* view;

    Canvas(int32 width, int32 height, color_space space = B_RGB32, uint32 fill = 0)
        : bitmap(BRect(0, 0, width - 1, height - 1), space, true)
    {
        view = new BView(bitmap.Bounds(), "canvas", B_FOLLOW_NONE, 0);
        bitmap.AddChild(view);
        bitmap.Lock();
        if (space == B_RGB32 || space == B_RGBA32)
            for (int32 y = 0; y < height; y++)
                for (int32 x = 0; x < width; x++)
                    Row(y)[x] = fill;
    }
    ~Canvas() { bitmap.Unlock(); }

    uint32* Row(int32 y) const
    {
        return (uint32*)((uint8*)bitmap.Bits() + (size_t)y * bitmap.BytesPerRow());
    }
    // The colour of a pixel, without the fourth byte.
    uint32 Rgb(int32 x, int32 y) const { return Row(y)[x] & 0xffffff; }
    uint32 Word(int32 x, int32 y) const { return Row(y)[x]; }
};

inline uint32 rgb(uint8 r, uint8 g, uint8 b)
{
    return (uint32)r << 16 | (uint32)g << 8 | b;
}
