#pragma once
// A bitmap with one view covering it, locked for drawing.

#include <Bitmap.h>
#include <View.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// Writes `actual` and `expected` (B_RGB32 words, width x height each) side by
// side as <name>.ppm in the working directory, for looking at a failure.
inline void write_side_by_side(const std::string& name, const uint32* actual,
                               const uint32* expected, int32 width, int32 height, int32 strideWords)
{
    FILE* f = std::fopen((name + ".ppm").c_str(), "wb");
    if (!f)
        return;
    std::fprintf(f, "P6 %d %d 255\n", (int)(2 * width + 1), (int)height);
    std::vector<uint8> row((size_t)(2 * width + 1) * 3, 0x80);
    for (int32 y = 0; y < height; y++) {
        for (int32 x = 0; x < width; x++)
            for (int side = 0; side < 2; side++) {
                uint32 w = (side ? expected : actual)[(size_t)y * strideWords + x];
                uint8* p = &row[(size_t)(x + side * (width + 1)) * 3];
                p[0] = (uint8)(w >> 16);
                p[1] = (uint8)(w >> 8);
                p[2] = (uint8)w;
            }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
}
