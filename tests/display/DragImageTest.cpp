// Drag images: what of them shows, by colour space and drawing mode.

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "PixelFormats.h"
#include "private/DragImage.h"

using namespace kit_private;

namespace
{

// BRect edges are inclusive, so three words need a right edge of 2, hence the minus one. With a
// single row the words can be written straight through without looking at BytesPerRow(). The
// caller owns the bitmap.
BBitmap* rgb32(std::initializer_list<uint32> words)
{
    BBitmap* b = new BBitmap(BRect(0, 0, (float)words.size() - 1, 0), B_RGB32);
    uint32* bits = (uint32*)b->Bits();
    for (uint32 w : words)
        *bits++ = w;
    return b;
}

} // namespace

TEST(DragImage, ModesDecideWhatIsSeeThrough)
{
    // The colour 777477 in the middle word is see-through under B_OP_OVER and B_OP_ALPHA but solid
    // under B_OP_COPY. Only B_OP_ALPHA keeps the third word's own alpha of 0x40; B_OP_BLEND gives
    // each pixel 0x80, whatever it had.
    std::unique_ptr<BBitmap> image(rgb32({0xff102030, 0x80777477, 0x40a0b0c0}));
    struct Case {
        drawing_mode mode;
        uint32 expected[3];
    } cases[] = {
        {B_OP_COPY, {0xff102030, 0xff777477, 0xffa0b0c0}},
        {B_OP_OVER, {0xff102030, 0x00777477, 0xffa0b0c0}},
        {B_OP_ALPHA, {0xff102030, 0x00777477, 0x40a0b0c0}},
        {B_OP_BLEND, {0x80102030, 0x80777477, 0x80a0b0c0}},
    };
    for (const Case& c : cases) {
        argb_image out = drag_image_argb(image.get(), c.mode);
        ASSERT_EQ(out.width, 3);
        ASSERT_EQ(out.height, 1);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(out.pixels[i], c.expected[i]) << c.mode << " " << i;
    }
}

TEST(DragImage, PaletteImagesUseThePaletteAndIndex255IsTransparent)
{
    BBitmap image(BRect(0, 0, 2, 1), B_CMAP8);
    uint8* bits = (uint8*)image.Bits();
    bits[0] = 0;
    bits[1] = 255;
    bits[2] = 42;
    // The second row starts at BytesPerRow(), which may be more than the three pixels shown. The
    // converted image has no such padding, so this byte turns up at index 3.
    bits[image.BytesPerRow()] = 7;
    argb_image out = drag_image_argb(&image, B_OP_OVER);
    ASSERT_EQ(out.width, 3);
    ASSERT_EQ(out.height, 2);
    EXPECT_EQ(out.pixels[0], 0xff000000u | (palette_words()[0] & kRgbMask));
    EXPECT_EQ(out.pixels[1] >> 24, 0u);
    EXPECT_EQ(out.pixels[2], 0xff000000u | (palette_words()[42] & kRgbMask));
    EXPECT_EQ(out.pixels[3], 0xff000000u | (palette_words()[7] & kRgbMask));
}

TEST(DragImage, BlendingClipsToTheDestination)
{
    argb_image image;
    image.width = 2;
    image.height = 2;
    image.pixels = {0xffff0000, 0x00ffffff, 0x800000ff, 0xff00ff00};
    std::vector<uint32> dest(3 * 3, 0x00000000);
    // At (2, 2) only the image's first pixel is inside the 3 x 3 destination, at index 2 * 3 + 2 =
    // 8.
    blend_argb(image, 2, 2, dest.data(), 3, 3);
    EXPECT_EQ(dest[8], 0x00ff0000u);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(dest[i], 0u) << i;
    // Shifted left by one, the image loses its first column; its second lands in column 0, at
    // indexes 0 and 3.
    blend_argb(image, -1, 0, dest.data(), 3, 3);
    EXPECT_EQ(dest[0], 0u);        // fully transparent pixel
    EXPECT_EQ(dest[3], 0x00ff00u); // opaque
    blend_argb(image, 0, 0, dest.data(), 3, 3);
    // Alpha 0x80 is 128 of 255: blue becomes 128 (0x80) and the green already there keeps 127
    // (0x7f).
    EXPECT_EQ(dest[3], 0x00007f80u); // half blue over green
    EXPECT_EQ(dest[0], 0x00ff0000u);
}

TEST(DragImage, NoImageGivesNothing)
{
    EXPECT_EQ(drag_image_argb(nullptr, B_OP_COPY).width, 0);
    BBitmap gray(BRect(0, 0, 3, 3), B_GRAY8);
    EXPECT_EQ(drag_image_argb(&gray, B_OP_COPY).width, 0);
}
