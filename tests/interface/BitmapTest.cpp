/*
 * Pins down how BBitmap behaves without a window on screen: which sizes and formats it accepts,
 * how rows are padded, how SetBits converts and clips pixels, and how child views attach, draw and
 * leave. The palette functions are tested as well, because conversion to and from B_CMAP8 rests on
 * them. Bounds are inclusive throughout, so BRect(0, 0, 9, 9) is 10 pixels wide and high. Most
 * expected values are worked out from the row length in bytes.
 */
#include <Bitmap.h>
#include <Errors.h>
#include <InterfaceDefs.h>
#include <View.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Canvas.h"

namespace
{

// One constructor call and the status it must leave in InitCheck. The name is printed on failure
// to tell the rows of the table apart.
struct InitCase {
    const char* name;
    BRect bounds;
    color_space space;
    int32 bytesPerRow;
    uint32 flags;
    status_t expected;
};

TEST(BitmapTest, InitCheckTable)
{
    // The limits follow from inclusive bounds. 32768 x 16384 pixels of 4 bytes come to 2 GiB,
    // hence B_NO_MEMORY. Ten B_RGB32 pixels need 40 bytes, so a row of 36 is too short, while 42
    // is long enough but not a whole number of 4-byte pixels.
    const InitCase cases[] = {
        {"output frame", BRect(0, 0, 319, 239), B_RGB32, B_ANY_BYTES_PER_ROW, 0, B_OK},
        {"one pixel", BRect(0, 0, 0, 0), B_CMAP8, B_ANY_BYTES_PER_ROW, 0, B_OK},
        {"invalid rect", BRect(), B_RGB32, B_ANY_BYTES_PER_ROW, 0, B_BAD_VALUE},
        {"inverted rect", BRect(10, 10, 5, 20), B_RGB32, B_ANY_BYTES_PER_ROW, 0, B_BAD_VALUE},
        {"zero width", BRect(0, 0, -1, 10), B_RGB16, B_ANY_BYTES_PER_ROW, 0, B_BAD_VALUE},
        {"not a number", BRect(0, 0, NAN, 10), B_RGB32, B_ANY_BYTES_PER_ROW, 0, B_BAD_VALUE},
        {"too wide", BRect(0, 0, 40000, 0), B_RGB32, B_ANY_BYTES_PER_ROW, 0, B_NO_MEMORY},
        {"over a gigabyte", BRect(0, 0, 32767, 16383), B_RGB32, B_ANY_BYTES_PER_ROW, 0,
         B_NO_MEMORY},
        {"huge float", BRect(0, 0, 1e30f, 1e30f), B_RGB32, B_ANY_BYTES_PER_ROW, 0, B_NO_MEMORY},
        {"unknown space", BRect(0, 0, 9, 9), (color_space)0x0003, B_ANY_BYTES_PER_ROW, 0,
         B_BAD_VALUE},
        {"no space", BRect(0, 0, 9, 9), B_NO_COLOR_SPACE, B_ANY_BYTES_PER_ROW, 0, B_BAD_VALUE},
        {"row too short", BRect(0, 0, 9, 9), B_RGB32, 36, 0, B_BAD_VALUE},
        {"row misaligned", BRect(0, 0, 9, 9), B_RGB32, 42, 0, B_BAD_VALUE},
        {"overlay without display", BRect(0, 0, 9, 9), B_RGB32, B_ANY_BYTES_PER_ROW,
         B_BITMAP_WILL_OVERLAY, B_UNSUPPORTED},
    };
    for (const InitCase& c : cases) {
        BBitmap bitmap(c.bounds, c.flags, c.space, c.bytesPerRow);
        EXPECT_EQ(bitmap.InitCheck(), c.expected) << c.name;
        EXPECT_EQ(bitmap.IsValid(), c.expected == B_OK) << c.name;
        // A refused bitmap must offer no memory at all, so code that skips InitCheck meets a null
        // pointer and a zero length.
        if (c.expected != B_OK) {
            EXPECT_EQ(bitmap.Bits(), nullptr) << c.name;
            EXPECT_EQ(bitmap.BitsLength(), 0) << c.name;
        }
    }
}

// Default rows are rounded up to a multiple of 4 bytes: 33 one-byte pixels take 36, and 5 two-byte
// pixels take 12 instead of 10. A length the caller gives is kept as it is, so 22 stays 22 for
// B_RGB16.
TEST(BitmapTest, RowsAreAlignedOrAsAsked)
{
    struct Case {
        color_space space;
        int32 width;
        int32 bytesPerRow;
        int32 expected;
    } cases[] = {
        {B_RGB32, 320, B_ANY_BYTES_PER_ROW, 1280},
        {B_CMAP8, 33, B_ANY_BYTES_PER_ROW, 36},
        {B_RGB16, 5, B_ANY_BYTES_PER_ROW, 12},
        {B_RGB15, 2, B_ANY_BYTES_PER_ROW, 4},
        {B_RGB32, 10, 64, 64},
        {B_RGB16, 10, 22, 22},
    };
    for (const Case& c : cases) {
        BBitmap bitmap(BRect(0, 0, c.width - 1, 2), 0, c.space, c.bytesPerRow);
        ASSERT_EQ(bitmap.InitCheck(), B_OK);
        EXPECT_EQ(bitmap.BytesPerRow(), c.expected);
        // The bounds run from row 0 to row 2, which makes three rows, padding included.
        EXPECT_EQ(bitmap.BitsLength(), c.expected * 3);
        EXPECT_EQ(bitmap.Bounds(), BRect(0, 0, c.width - 1, 2));
        EXPECT_EQ(((const uint8*)bitmap.Bits())[0], 0);
    }
}

// A display that scales only B_RGB16 overlays, and counts the frames it is told of.
struct Rgb16OverlayDisplay : public kit_private::OverlayDisplay {
    bool OverlaysAvailable(color_space space) const override { return space == B_RGB16; }
    void OverlayWritten(const BBitmap*) override { written++; }
    int written = 0;
};

TEST(BitmapTest, OverlayFollowsTheDisplay)
{
    Rgb16OverlayDisplay display;
    // The display is state shared by the whole process, so the previous one is kept to be put back
    // at the end.
    kit_private::OverlayDisplay* before = kit_private::set_overlay_display(&display);
    BBitmap rgb32(BRect(0, 0, 63, 47), B_BITMAP_WILL_OVERLAY, B_RGB32);
    BBitmap rgb16(BRect(0, 0, 63, 47), B_BITMAP_WILL_OVERLAY, B_RGB16);
    EXPECT_EQ(rgb32.InitCheck(), B_UNSUPPORTED);
    ASSERT_EQ(rgb16.InitCheck(), B_OK);
    EXPECT_EQ(rgb16.LockBits(), B_OK);
    rgb16.UnlockBits();
    // One pair of LockBits and UnlockBits must report exactly one written frame.
    EXPECT_EQ(display.written, 1);
    // Put back before the local display goes out of scope, or later tests would call through a
    // dangling pointer.
    kit_private::set_overlay_display(before);
}

// The round trip can hold only if no two palette entries share a colour, as a duplicate would come
// back as the other index.
TEST(BitmapTest, PaletteRoundTripsEveryIndex)
{
    for (int i = 0; i < 256; i++) {
        rgb_color c = color_for_index((uint8)i);
        EXPECT_EQ(index_for_color(c), i) << i;
    }
    EXPECT_EQ(color_for_index(255), B_TRANSPARENT_32_BIT);
    EXPECT_EQ(color_for_index(0), make_color(0, 0, 0));
    EXPECT_EQ(color_for_index(215), make_color(255, 255, 255));
    const color_map* map = system_colors();
    // The index map is keyed by 15-bit colour, five bits a channel, so entry 0 is black and entry
    // 32767 is white.
    EXPECT_EQ(map->index_map[0], 0);
    EXPECT_EQ(map->index_map[32767], 215);
}

TEST(BitmapTest, PaletteGivesTheNearestColour)
{
    const color_map* map = system_colors();
    // The uneven steps sample 16 x 9 x 9 = 1296 colours, most of which fall between palette
    // entries.
    for (int r = 0; r < 256; r += 17)
        for (int g = 3; g < 256; g += 29)
            for (int b = 7; b < 256; b += 31) {
                rgb_color c = make_color(r, g, b);
                uint8 index = index_for_color(c);
                auto dist = [&](rgb_color p) {
                    return (p.red - r) * (p.red - r) + (p.green - g) * (p.green - g) +
                           (p.blue - b) * (p.blue - b);
                };
                int best = dist(map->color_list[index]);
                // Entry 255 is left out, as it stands for transparent and is not a candidate for
                // the nearest colour.
                for (int i = 0; i < 255; i++)
                    ASSERT_LE(best, dist(map->color_list[i])) << r << " " << g << " " << b;
            }
}

TEST(BitmapTest, SetBitsConvertsCmap8AndRgb32BothWays)
{
    std::vector<uint8> indexes(256);
    for (int i = 0; i < 256; i++)
        indexes[i] = (uint8)i;
    // At 16 x 16 neither format needs padding, so pixel i sits at index i in both bitmaps.
    BBitmap words(BRect(0, 0, 15, 15), B_RGB32);
    words.SetBits(indexes.data(), 256, 0, B_CMAP8);
    const uint32* w = (const uint32*)words.Bits();
    for (int i = 0; i < 255; i++) {
        rgb_color c = color_for_index((uint8)i);
        EXPECT_EQ(w[i], 0xff000000u | rgb(c.red, c.green, c.blue)) << i;
    }
    // The transparent index becomes the transparent colour with alpha 0, unlike the other 255,
    // which are opaque.
    EXPECT_EQ(w[255], 0x00777477u);

    // Packed red, green, blue pixels back into the palette.
    std::vector<uint8> packed;
    for (int i = 0; i < 256; i++) {
        rgb_color c = color_for_index((uint8)i);
        packed.insert(packed.end(), {c.red, c.green, c.blue});
    }
    BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
    // As source data, B_RGB32 means three bytes a pixel in the order red, green, blue, not the
    // four-byte words the bitmap stores. The transparent colour must also find its way back to
    // index 255.
    icon.SetBits(packed.data(), (int32)packed.size(), 0, B_RGB32);
    EXPECT_EQ(std::memcmp(icon.Bits(), indexes.data(), 256), 0);
}

TEST(BitmapTest, SetBitsPacksRgbIntoPaddedRows)
{
    // 10 x 10 in B_RGB32 from 300 bytes of red, green, blue.
    std::vector<uint8> data(300);
    for (int i = 0; i < 100; i++) {
        data[i * 3] = (uint8)i;
        data[i * 3 + 1] = 0x40;
        data[i * 3 + 2] = 0x80;
    }
    // Ten pixels take 40 bytes, so each 48-byte row ends in 8 bytes of padding that the packed
    // source does not have.
    BBitmap bitmap(BRect(0, 0, 9, 9), 0, B_RGB32, 48);
    bitmap.SetBits(data.data(), 300, 0, B_RGB32);
    for (int i = 0; i < 100; i++) {
        // Pixel 23, for example, is in row 2, which starts at byte 96, and in column 3.
        uint32 word = ((const uint32*)((const uint8*)bitmap.Bits() + (i / 10) * 48))[i % 10];
        EXPECT_EQ(word & 0xffffff, rgb((uint8)i, 0x40, 0x80)) << i;
    }
    // Past the end of the bitmap nothing is written.
    bitmap.SetBits(data.data(), 300, 48 * 9 + 4 * 5, B_RGB32);
    // The offset of 452 bytes is column 5 of the last row, where five pixels are left. Source
    // pixels 0 to 4 land in columns 5 to 9 and the other 95 are dropped.
    const uint32* last = (const uint32*)((const uint8*)bitmap.Bits() + 48 * 9);
    EXPECT_EQ(last[5] & 0xffffff, rgb(0, 0x40, 0x80));
    EXPECT_EQ(last[9] & 0xffffff, rgb(4, 0x40, 0x80));
}

TEST(BitmapTest, SetBitsInTheOwnLayoutCopiesRowsWithPadding)
{
    BBitmap a(BRect(0, 0, 4, 1), B_CMAP8);
    ASSERT_EQ(a.BytesPerRow(), 8);
    uint8 data[16];
    for (int i = 0; i < 16; i++)
        data[i] = (uint8)(i + 1);
    // Five pixels pad to 8 bytes, so 16 bytes are two full rows. Source and bitmap share a format,
    // and the padding bytes are copied along with the pixels.
    a.SetBits(data, 16, 0, B_CMAP8);
    EXPECT_EQ(std::memcmp(a.Bits(), data, 16), 0);
    BBitmap b(BRect(0, 0, 4, 1), B_CMAP8);
    b.SetBits(a.Bits(), a.BitsLength(), 0, a.ColorSpace());
    EXPECT_EQ(std::memcmp(b.Bits(), a.Bits(), 16), 0);
    // Beyond the end nothing is written.
    b.SetBits(data, 16, 12, B_CMAP8);
    // From offset 12 there is room for four bytes, so the values 1 to 4 fill bytes 12 to 15.
    EXPECT_EQ(((const uint8*)b.Bits())[15], 4);
}

TEST(BitmapTest, CopyHasTheSamePixels)
{
    BBitmap source(BRect(0, 0, 31, 31), B_CMAP8);
    std::vector<uint8> data(1024);
    for (int i = 0; i < 1024; i++)
        data[i] = (uint8)(i * 7);
    source.SetBits(data.data(), 1024, 0, B_CMAP8);
    BBitmap copy(&source, true);
    ASSERT_EQ(copy.InitCheck(), B_OK);
    EXPECT_EQ(copy.ColorSpace(), B_CMAP8);
    EXPECT_TRUE(copy.Flags() & B_BITMAP_ACCEPTS_VIEWS);
    EXPECT_EQ(std::memcmp(copy.Bits(), data.data(), 1024), 0);
    // A null source must give an invalid bitmap, not a crash.
    BBitmap none(nullptr);
    EXPECT_EQ(none.InitCheck(), B_BAD_VALUE);
}

// Counts into integers owned by the test, because the view itself is gone by the time the detach
// count is read.
struct CountingView : public BView {
    int* attached;
    int* detached;
    CountingView(int* a, int* d)
        : BView(BRect(2, 2, 5, 5), "counting", B_FOLLOW_NONE, B_WILL_DRAW), attached(a), detached(d)
    {
    }
    void AttachedToWindow() override { ++*attached; }
    void DetachedFromWindow() override { ++*detached; }
    void Draw(BRect) override { FillRect(Bounds()); }
};

TEST(BitmapTest, ViewsDrawIntoTheBitsWithoutAWindow)
{
    int attached = 0, detached = 0;
    {
        // The inner scope ends the bitmap's life before the last check, so its destructor is part
        // of the test.
        BBitmap bitmap(BRect(0, 0, 9, 9), B_RGB32, true);
        CountingView* view = new CountingView(&attached, &detached);
        bitmap.AddChild(view);
        EXPECT_EQ(attached, 1);
        EXPECT_EQ(bitmap.CountChildren(), 1);
        EXPECT_EQ(bitmap.ChildAt(0), view);
        EXPECT_EQ(bitmap.FindView("counting"), view);
        EXPECT_EQ(bitmap.FindView(BPoint(3, 3)), view);
        EXPECT_EQ(bitmap.FindView(BPoint(8, 8)), nullptr);
        // The view is attached, and was told so, yet has no window: its host is the bitmap.
        EXPECT_EQ(view->Window(), nullptr);
        ASSERT_TRUE(bitmap.Lock());
        EXPECT_TRUE(bitmap.IsLocked());
        // Draw is called directly, under the bitmap's lock. The view fills its own bounds, which
        // its frame places at 2 to 5 in both directions.
        view->Draw(view->Bounds());
        bitmap.Unlock();
        EXPECT_FALSE(bitmap.IsLocked());
        const uint32* bits = (const uint32*)bitmap.Bits();
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 10; x++) {
                bool inside = x >= 2 && x <= 5 && y >= 2 && y <= 5;
                // A row is 40 bytes without padding, hence y * 10 + x. Inside is opaque black, the
                // default high colour; outside must still be the zero the bitmap began with.
                EXPECT_EQ(bits[y * 10 + x], inside ? 0xff000000u : 0u) << x << "," << y;
            }
    }
    // The bitmap deleted its view, which left it first.
    EXPECT_EQ(detached, 1);
}

TEST(BitmapTest, DeletingAViewTakesItOutOfTheBitmap)
{
    BBitmap bitmap(BRect(0, 0, 9, 9), B_RGB32, true);
    BView* view = new BView(BRect(0, 0, 9, 9), "v", B_FOLLOW_NONE, 0);
    bitmap.AddChild(view);
    // If the bitmap kept the pointer, its destructor would delete the view a second time.
    delete view;
    EXPECT_EQ(bitmap.CountChildren(), 0);
}

TEST(BitmapTest, BitmapWithoutViewFlagRefusesViews)
{
    BBitmap bitmap(BRect(0, 0, 9, 9), B_RGB32);
    // The view lives on the stack, so a bitmap that took it in would later delete memory it must
    // not. The refusal has to show on both sides: no child here and no host there.
    BView view(BRect(0, 0, 9, 9), "v", B_FOLLOW_NONE, 0);
    bitmap.AddChild(&view);
    EXPECT_EQ(bitmap.CountChildren(), 0);
    EXPECT_EQ(view.Host(), nullptr);
}

} // namespace
