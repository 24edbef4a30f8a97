/*
 * Checks what drawing calls on a view leave in memory by comparing pixels with colours worked out
 * independently in each test. Most tests build a Canvas, whose view covers a locked bitmap, set
 * colours, pen and mode on that view, draw, and read the words back. The view starts at the
 * bitmap's origin, so view and bitmap coordinates are the same unless a test nests further views.
 * Text depends on the font, so its tests check bounds and widths instead of exact pixels. Some
 * image comparisons write a side-by-side picture to the working directory when they fail.
 */
#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <Picture.h>
#include <Region.h>
#include <View.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Canvas.h"
#include "private/Raster.h"

namespace
{

// Pixels of a canvas that satisfy `inside` must be `on`, the others `off`.
template <class F>
void expect_pixels(const Canvas& c, int32 w, int32 h, F inside, uint32 on, uint32 off)
{
    // The assertion returns from this helper at the first wrong pixel, which keeps the output
    // short, but the calling test carries on after it. The fourth byte is not compared.
    for (int32 y = 0; y < h; y++)
        for (int32 x = 0; x < w; x++)
            ASSERT_EQ(c.Rgb(x, y), inside(x, y) ? on : off) << "at " << x << "," << y;
}

// The mixed pattern is anchored to the coordinates, not to the corner of the filled rectangle. The
// corner (2, 3) has the odd sum 5, so it takes the low colour although it is the first pixel
// filled.
TEST(DrawTest, FillRectPatterns)
{
    struct Case {
        const char* name;
        pattern pat;
        // Tells whether the pattern picks the high colour at a pixel; it is only asked for pixels
        // inside the filled rectangle.
        bool (*high)(int32 x, int32 y);
    } cases[] = {
        {"solid high", B_SOLID_HIGH, [](int32, int32) { return true; }},
        {"solid low", B_SOLID_LOW, [](int32, int32) { return false; }},
        {"mixed", B_MIXED_COLORS, [](int32 x, int32 y) { return ((x + y) & 1) == 0; }},
    };
    for (const Case& c : cases) {
        Canvas canvas(12, 10);
        canvas.view->SetHighColor(255, 0, 0);
        canvas.view->SetLowColor(0, 0, 255);
        canvas.view->FillRect(BRect(2, 3, 9, 7), c.pat);
        for (int32 y = 0; y < 10; y++)
            for (int32 x = 0; x < 12; x++) {
                bool inside = x >= 2 && x <= 9 && y >= 3 && y <= 7;
                uint32 expected = !inside ? 0 : c.high(x, y) ? rgb(255, 0, 0) : rgb(0, 0, 255);
                ASSERT_EQ(canvas.Word(x, y) & 0xffffff, expected)
                    << c.name << " at " << x << "," << y;
            }
        // The canvas started as all zeros, so 0xff in the fourth byte can only come from the fill.
        EXPECT_EQ(canvas.Word(2, 3) >> 24, 0xffu) << c.name;
    }
}

// In these two modes only the high bits of a pattern draw, over with the high colour and erase
// with the low one. Pixels under low bits keep the background.
TEST(DrawTest, OverAndErasePatternsLeaveTheOtherPixels)
{
    for (drawing_mode mode : {B_OP_OVER, B_OP_ERASE}) {
        Canvas canvas(8, 2, B_RGB32, rgb(9, 9, 9));
        canvas.view->SetHighColor(255, 0, 0);
        canvas.view->SetLowColor(0, 0, 255);
        canvas.view->SetDrawingMode(mode);
        canvas.view->FillRect(canvas.view->Bounds(), B_MIXED_COLORS);
        uint32 drawn = mode == B_OP_OVER ? rgb(255, 0, 0) : rgb(0, 0, 255);
        for (int32 y = 0; y < 2; y++)
            for (int32 x = 0; x < 8; x++)
                EXPECT_EQ(canvas.Rgb(x, y), ((x + y) & 1) == 0 ? drawn : rgb(9, 9, 9)) << mode;
        // A pattern without high bits must draw nothing. Pixel (1, 0) has an odd sum, so the mixed
        // fill before left it as background and any change would come from this call.
        canvas.view->FillRect(canvas.view->Bounds(), B_SOLID_LOW);
        EXPECT_EQ(canvas.Rgb(1, 0), rgb(9, 9, 9)) << mode;
    }
}

TEST(DrawTest, FillIsClippedToTheViewAndItsParents)
{
    Canvas canvas(20, 20);
    BView* parent = new BView(BRect(4, 4, 13, 13), "parent", B_FOLLOW_NONE, 0);
    // In canvas coordinates the child starts at x 4 + 5 = 9 and y 4 - 3 = 1. The parent begins at
    // y 4 and ends at 13, which cuts the child on three sides.
    BView* child = new BView(BRect(5, -3, 30, 30), "child", B_FOLLOW_NONE, 0);
    canvas.view->AddChild(parent);
    parent->AddChild(child);
    child->SetHighColor(0, 255, 0);
    // The rectangle is far larger than either view, so clipping alone decides what gets painted.
    child->FillRect(BRect(-100, -100, 100, 100));
    // The child covers x 9..13 and y 4..13 of the canvas: its frame cut by the parent.
    expect_pixels(
        canvas, 20, 20, [](int32 x, int32 y) { return x >= 9 && x <= 13 && y >= 4 && y <= 13; },
        rgb(0, 255, 0), 0);
}

TEST(DrawTest, ConstrainedClippingRegion)
{
    Canvas canvas(10, 10);
    // Two strips that leave columns 3 to 6 uncovered, so the region cannot be confused with its
    // bounding rectangle.
    BRegion region(BRect(0, 0, 2, 9));
    region.Include(BRect(7, 0, 9, 9));
    canvas.view->ConstrainClippingRegion(&region);
    canvas.view->SetHighColor(255, 255, 255);
    canvas.view->FillRect(canvas.view->Bounds());
    expect_pixels(
        canvas, 10, 10, [](int32 x, int32) { return x <= 2 || x >= 7; }, rgb(255, 255, 255), 0);
    // Null lifts the constraint. Pixel (5, 5) lies in the gap between the strips and can be white
    // only if the second fill was no longer clipped.
    canvas.view->ConstrainClippingRegion(nullptr);
    canvas.view->FillRect(canvas.view->Bounds());
    EXPECT_EQ(canvas.Rgb(5, 5), rgb(255, 255, 255));
}

TEST(DrawTest, StrokeLinesWithPenSizes)
{
    // The four integers are the inclusive box the line must fill. A pen of 2 on x 3 covers 3 and
    // 4, putting the extra column on the right, while a pen of 3 on y 7 covers 6 to 8. The width
    // is never added to the length, reversed end points give the same pixels, and a pen of 0.2
    // still draws one pixel.
    struct Case {
        float pen;
        BPoint from, to;
        int32 left, top, right, bottom;
    } cases[] = {
        {1, BPoint(2, 5), BPoint(12, 5), 2, 5, 12, 5},
        {1, BPoint(12, 5), BPoint(2, 5), 2, 5, 12, 5},
        {2, BPoint(3, 1), BPoint(3, 10), 3, 1, 4, 10},
        {3, BPoint(1, 7), BPoint(9, 7), 1, 6, 9, 8},
        {0.2f, BPoint(4, 4), BPoint(4, 4), 4, 4, 4, 4},
    };
    for (const Case& c : cases) {
        Canvas canvas(16, 16);
        canvas.view->SetPenSize(c.pen);
        canvas.view->StrokeLine(c.from, c.to);
        for (int32 y = 0; y < 16; y++)
            for (int32 x = 0; x < 16; x++) {
                bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                // The whole word is compared because the default high colour is black: on a zeroed
                // canvas only the fourth byte tells a drawn pixel from an untouched one.
                ASSERT_EQ(canvas.Word(x, y), inside ? 0xff000000u : 0u)
                    << c.pen << " at " << x << "," << y;
            }
        // Drawing a line leaves the pen at its end point, whichever direction it ran.
        EXPECT_EQ(canvas.view->PenLocation(), c.to);
    }
}

TEST(DrawTest, DiagonalLineIncludesBothEnds)
{
    Canvas canvas(10, 10, B_RGB32, 0x00ffffff);
    // StrokeLine with a single point starts from the pen location, so this call sets the first end
    // of the line.
    canvas.view->MovePenTo(1, 1);
    canvas.view->StrokeLine(BPoint(8, 8));
    for (int i = 0; i < 10; i++)
        for (int j = 0; j < 10; j++)
            EXPECT_EQ(canvas.Rgb(i, j), (i == j && i >= 1 && i <= 8) ? 0u : 0xffffffu)
                << i << "," << j;
}

// The right and bottom coordinates, 8 and 9, are themselves drawn, and the interior stays
// untouched.
TEST(DrawTest, StrokeRectEdgesAreInclusive)
{
    Canvas canvas(12, 12);
    canvas.view->SetHighColor(10, 20, 30);
    canvas.view->StrokeRect(BRect(2, 3, 8, 9));
    expect_pixels(
        canvas, 12, 12,
        [](int32 x, int32 y) {
            bool onX = (x == 2 || x == 8) && y >= 3 && y <= 9;
            bool onY = (y == 3 || y == 9) && x >= 2 && x <= 8;
            return onX || onY;
        },
        rgb(10, 20, 30), 0);
}

// Blending shows overdraw. One pass over the background gives (100 + 200) / 2 = 150, but a corner
// painted by two sides would reach (150 + 200) / 2 = 175.
TEST(DrawTest, BlendStrokeTouchesEveryPixelOnce)
{
    Canvas canvas(12, 12, B_RGB32, rgb(100, 100, 100));
    canvas.view->SetDrawingMode(B_OP_BLEND);
    canvas.view->SetHighColor(200, 200, 200);
    canvas.view->SetPenSize(3);
    canvas.view->StrokeRect(BRect(3, 3, 8, 8));
    for (int32 y = 0; y < 12; y++)
        for (int32 x = 0; x < 12; x++) {
            // A pen of 3 spreads one pixel to each side of the edges at 3 and 8, covering 2 to 4
            // and 7 to 9. That leaves a 2 x 2 hole at 5 and 6.
            bool band =
                x >= 2 && x <= 9 && y >= 2 && y <= 9 && !(x >= 5 && x <= 6 && y >= 5 && y <= 6);
            ASSERT_EQ(canvas.Rgb(x, y), band ? rgb(150, 150, 150) : rgb(100, 100, 100))
                << x << "," << y;
        }
}

// Every mode draws over the background (0, 216, 255), chosen so that channels hit both limits.
// Adding 100 clamps green and blue at 255, and subtracting 100 clamps red at 0. Invert ignores the
// high colour and gives 255 - 216 = 39 for green. Alpha 128 leaves 216 * 127 / 255 of green, which
// rounds to 108.
TEST(DrawTest, FillModesOnSolidColours)
{
    struct Case {
        const char* name;
        drawing_mode mode;
        rgb_color high;
        uint32 expected;
    } cases[] = {
        {"copy", B_OP_COPY, make_color(10, 20, 30), rgb(10, 20, 30)},
        {"over", B_OP_OVER, make_color(10, 20, 30), rgb(10, 20, 30)},
        {"blend", B_OP_BLEND, make_color(192, 192, 192),
         rgb((0 + 192) / 2, (216 + 192) / 2, (255 + 192) / 2)},
        {"add", B_OP_ADD, make_color(100, 100, 100), rgb(100, 255, 255)},
        {"subtract", B_OP_SUBTRACT, make_color(100, 100, 100), rgb(0, 116, 155)},
        {"min", B_OP_MIN, make_color(100, 100, 100), rgb(0, 100, 100)},
        {"max", B_OP_MAX, make_color(100, 100, 100), rgb(100, 216, 255)},
        {"invert", B_OP_INVERT, make_color(1, 2, 3), rgb(255, 39, 0)},
        {"alpha half", B_OP_ALPHA, make_color(255, 0, 0, 128), rgb(128, 108, 127)},
    };
    for (const Case& c : cases) {
        Canvas canvas(4, 4, B_RGB32, rgb(0, 216, 255));
        canvas.view->SetDrawingMode(c.mode);
        canvas.view->SetHighColor(c.high);
        canvas.view->FillRect(BRect(1, 1, 2, 2));
        EXPECT_EQ(canvas.Rgb(1, 1), c.expected) << c.name;
        // The neighbour outside the rectangle must keep the background in every mode.
        EXPECT_EQ(canvas.Rgb(0, 0), rgb(0, 216, 255)) << c.name;
    }
}

TEST(DrawTest, BlendIntoAPaletteBitmap)
{
    // Washing out an icon: every pixel, transparent ones too, becomes the
    // palette colour nearest to the average with light grey.
    BBitmap icon(BRect(0, 0, 3, 0), B_CMAP8, true);
    // The third pixel is the transparent index 255. The others give known averages with 192: black
    // goes to 96, white to 223, and (102, 51, 204) to (147, 121, 198).
    uint8 indexes[4] = {0, 215, 255, index_for_color(make_color(102, 51, 204))};
    icon.SetBits(indexes, 4, 0, B_CMAP8);
    BView* view = new BView(icon.Bounds(), "draw", 0, 0);
    icon.AddChild(view);
    // No Canvas is used here, so the test does the locking around the drawing itself.
    icon.Lock();
    view->SetDrawingMode(B_OP_BLEND);
    view->SetHighColor(192, 192, 192);
    view->FillRect(icon.Bounds());
    icon.Unlock();
    const uint8* out = (const uint8*)icon.Bits();
    EXPECT_EQ(out[0], index_for_color(make_color(96, 96, 96)));
    EXPECT_EQ(out[1], index_for_color(make_color(223, 223, 223)));
    // The transparent entry is blended from the colour stored for it, as if it were an ordinary
    // pixel.
    EXPECT_EQ(out[2],
              index_for_color(make_color((0x77 + 192) / 2, (0x74 + 192) / 2, (0x77 + 192) / 2)));
    // The result must have lost its transparency, or the washed-out icon would still have holes.
    EXPECT_NE(out[2], 255);
    EXPECT_EQ(out[3], index_for_color(make_color(147, 121, 198)));
}

// A 4 x 2 source whose pixel (x, y) is distinct, with a transparent pixel at (1, 0).
BBitmap* make_source(color_space space)
{
    // The caller owns the returned bitmap; both callers hold it in a unique_ptr.
    BBitmap* b = new BBitmap(BRect(0, 0, 3, 1), space);
    if (space == B_CMAP8) {
        uint8 data[8] = {0, 255, 30, 45, 60, 75, 90, 105};
        b->SetBits(data, 8, 0, B_CMAP8);
    } else {
        uint32* w = (uint32*)b->Bits();
        // Filling eight words in one run relies on rows of exactly 16 bytes. The 0x11 in the
        // fourth byte is a marker that lets a test see whether a copy carries that byte along.
        // Pixel 2, for example, becomes red 60, green 160, blue 14.
        for (int i = 0; i < 8; i++)
            w[i] = 0x11000000u | rgb((uint8)(i * 30), (uint8)(200 - i * 20), (uint8)(i * 7));
        // This exact word is what marks a transparent pixel in a 32-bit bitmap, the counterpart of
        // index 255 in a palette one.
        w[1] = 0x00777477;
    }
    return b;
}

TEST(DrawTest, BlitModes)
{
    const uint32 bg = rgb(40, 80, 120);
    for (color_space space : {B_RGB32, B_CMAP8}) {
        std::unique_ptr<BBitmap> source(make_source(space));
        // The source colours are reduced to plain red, green and blue words, so one set of
        // expectations serves both colour spaces.
        std::vector<uint32> words(8);
        for (int i = 0; i < 8; i++) {
            if (space == B_CMAP8) {
                rgb_color c = color_for_index(((const uint8*)source->Bits())[i]);
                words[i] = rgb(c.red, c.green, c.blue);
            } else {
                words[i] = ((const uint32*)source->Bits())[i] & 0xffffff;
            }
        }
        // Each case computes a pixel from source s, background d and whether the source is
        // transparent. Copy disregards transparency and writes the marker colour itself; over and
        // blend leave the background there.
        struct Case {
            drawing_mode mode;
            uint32 (*expect)(uint32 s, uint32 d, bool transparent);
        } cases[] = {
            {B_OP_COPY, [](uint32 s, uint32, bool) { return s; }},
            {B_OP_OVER, [](uint32 s, uint32 d, bool t) { return t ? d : s; }},
            {B_OP_BLEND,
             [](uint32 s, uint32 d, bool t) {
                 if (t)
                     return d;
                 // The channels are averaged separately and rounded down, so no carry passes from
                 // one to the next. For the first 32-bit pixel, (0, 200, 0) with (40, 80, 120)
                 // gives (20, 140, 60).
                 uint32 r = 0;
                 for (int c = 0; c < 24; c += 8)
                     r |= ((((s >> c) & 0xff) + ((d >> c) & 0xff)) / 2) << c;
                 return r;
             }},
        };
        for (const Case& c : cases) {
            Canvas canvas(6, 4, B_RGB32, bg);
            canvas.view->SetDrawingMode(c.mode);
            canvas.view->DrawBitmap(source.get(), BPoint(1, 1));
            for (int y = 0; y < 2; y++)
                for (int x = 0; x < 4; x++) {
                    int i = y * 4 + x;
                    EXPECT_EQ(canvas.Rgb(x + 1, y + 1), c.expect(words[i], bg, i == 1))
                        << "mode " << c.mode << " space " << space << " pixel " << i;
                }
            // The bitmap covers x 1 to 4 and y 1 to 2, so this pixel sits just past its right edge
            // and the next one just before its top left corner.
            EXPECT_EQ(canvas.Rgb(5, 1), bg);
            EXPECT_EQ(canvas.Rgb(0, 0), bg);
        }
    }
}

// Between equal formats a copy must keep all 32 bits, including the 0x11 markers and the
// transparent word. Each row is 4 pixels of 4 bytes, hence the 16.
TEST(DrawTest, CopyBlitMovesWholeWords)
{
    std::unique_ptr<BBitmap> source(make_source(B_RGB32));
    Canvas canvas(4, 2);
    canvas.view->DrawBitmap(source.get());
    EXPECT_EQ(std::memcmp(canvas.Row(0), source->Bits(), 16), 0);
    EXPECT_EQ(std::memcmp(canvas.Row(1), (const uint8*)source->Bits() + 16, 16), 0);
}

TEST(DrawTest, AlphaBlitWithConstantAlpha)
{
    BBitmap source(BRect(0, 0, 1, 0), B_RGB32);
    uint32* s = (uint32*)source.Bits();
    // These words have a fourth byte of 0. Were the alpha taken from the pixels, nothing would
    // show, so the result proves that the constant is used.
    s[0] = rgb(255, 255, 255);
    s[1] = rgb(0, 100, 200);
    Canvas canvas(2, 1, B_RGB32, rgb(0, 0, 0));
    canvas.view->SetDrawingMode(B_OP_ALPHA);
    canvas.view->SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_OVERLAY);
    // Only the alpha of the high colour matters here: 64 is the constant applied to the whole
    // bitmap. For the second pixel 100 * 64 / 255 rounds to 25 and 200 * 64 / 255 to 50.
    canvas.view->SetHighColor(0, 0, 0, 64);
    canvas.view->DrawBitmap(&source);
    // Each channel: (s * 64 + d * 191) / 255, rounded.
    EXPECT_EQ(canvas.Rgb(0, 0), rgb(64, 64, 64));
    EXPECT_EQ(canvas.Rgb(1, 0), rgb(0, 25, 50));
}

TEST(DrawTest, AlphaCompositeBuildsTheFourthByte)
{
    Canvas canvas(2, 1, B_RGB32, 0);
    canvas.view->SetDrawingMode(B_OP_ALPHA);
    canvas.view->SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_COMPOSITE);
    canvas.view->SetHighColor(0, 0, 0, 128);
    canvas.view->SetLowColor(255, 255, 255, 128);
    // White goes onto the first pixel only, so the black fill that follows meets one half-covered
    // pixel and one empty pixel.
    canvas.view->FillRect(BRect(0, 0, 0, 0), B_SOLID_LOW);
    // Over an empty pixel the colour stays full white and only the fourth byte records the half
    // coverage; it is not darkened towards black.
    EXPECT_EQ(canvas.Word(0, 0), 0x80ffffffu);
    canvas.view->FillRect(BRect(0, 0, 1, 0));
    // Black at half alpha over half-transparent white, and over nothing.
    EXPECT_EQ(canvas.Word(0, 0), 0xc0555555u);
    EXPECT_EQ(canvas.Word(1, 0), 0x80000000u);
}

void fill_random(BBitmap* b, uint32 seed)
{
    // A fixed seed gives the same image on every run, so a failure can be repeated. All four bytes
    // of each word are random, which makes a wrongly chosen source pixel very likely to show.
    std::mt19937 rng(seed);
    uint32* w = (uint32*)b->Bits();
    for (int32 i = 0; i < b->BitsLength() / 4; i++)
        w[i] = rng();
}

// A destination pixel takes the source pixel under its own centre, without any filtering. The
// cases cover shrinking, enlarging, equal sizes and a stretch that widens one axis while shrinking
// the other.
TEST(DrawTest, ScaledBlitsFollowTheExactMapping)
{
    struct Case {
        int32 sw, sh, dw, dh;
    } cases[] = {{1920, 1080, 320, 240}, {1920, 1080, 160, 120}, {64, 48, 320, 240},
                 {640, 480, 1920, 1080}, {7, 5, 7, 5},           {3, 3, 17, 1}};
    for (const Case& c : cases) {
        BBitmap source(BRect(0, 0, c.sw - 1, c.sh - 1), B_RGB32);
        fill_random(&source, (uint32)(c.sw * 31 + c.dw));
        Canvas canvas(c.dw, c.dh);
        canvas.view->DrawBitmap(&source, source.Bounds(), canvas.view->Bounds());
        const uint32* s = (const uint32*)source.Bits();
        int32 stride = source.BytesPerRow() / 4;
        std::vector<uint32> expected((size_t)c.dw * c.dh);
        for (int32 y = 0; y < c.dh; y++)
            for (int32 x = 0; x < c.dw; x++) {
                // This is (x + 0.5) * sw / dw in whole numbers. From 1920 to 320 columns, x 0
                // reads column 3 and x 319 reads 1917. From 3 rows to 1, the only row reads the
                // middle one, 3 / 2 = 1.
                int32 sx = (int32)((2 * (int64)x + 1) * c.sw / (2 * (int64)c.dw));
                int32 sy = (int32)((2 * (int64)y + 1) * c.sh / (2 * (int64)c.dh));
                expected[(size_t)y * c.dw + x] = s[sy * stride + sx];
            }
        int32 wrong = 0;
        // Counting wrong rows instead of stopping at the first keeps the test running, so that the
        // picture can be written and the failure shows how widespread it is.
        for (int32 y = 0; y < c.dh; y++)
            wrong += std::memcmp(canvas.Row(y), &expected[(size_t)y * c.dw], (size_t)c.dw * 4) != 0;
        std::string name = "scaled_" + std::to_string(c.sw) + "x" + std::to_string(c.sh) + "_to_" +
                           std::to_string(c.dw) + "x" + std::to_string(c.dh);
        // One stride serves both images, so a canvas row has to hold exactly c.dw words, as the
        // rows of expected do.
        if (wrong)
            write_side_by_side(name, canvas.Row(0), expected.data(), c.dw, c.dh,
                               canvas.bitmap.BytesPerRow() / 4);
        EXPECT_EQ(wrong, 0) << "rows differ; see " << name << ".ppm: drawn left, expected right";
    }
}

TEST(DrawTest, ScaledBlitOfAPartIntoAPart)
{
    BBitmap source(BRect(0, 0, 99, 99), B_RGB32);
    fill_random(&source, 7);
    Canvas canvas(40, 30, B_RGB32, 0x123456);
    // Source rows and columns 10..59 into the destination 5..24 x 5..14.
    canvas.view->DrawBitmap(&source, BRect(10, 10, 59, 59), BRect(5, 5, 24, 14));
    const uint32* s = (const uint32*)source.Bits();
    for (int32 y = 0; y < 30; y++)
        for (int32 x = 0; x < 40; x++) {
            bool inside = x >= 5 && x <= 24 && y >= 5 && y <= 14;
            uint32 expected = 0x123456;
            if (inside) {
                // Fifty source columns go into 20, or 2.5 each. Column 5 reads 10 + 50 / 40 = 11
                // and column 24 reads 10 + 39 * 50 / 40 = 58. Offsets are taken from each
                // rectangle's own corner, never from the bitmap's.
                int32 sx = 10 + (2 * (x - 5) + 1) * 50 / 40;
                int32 sy = 10 + (2 * (y - 5) + 1) * 50 / 20;
                expected = s[sy * 100 + sx];
            }
            ASSERT_EQ(canvas.Word(x, y), expected) << x << "," << y;
        }
}

TEST(DrawTest, ScaledBlitOutsideTheSourceDrawsNothingThere)
{
    BBitmap source(BRect(0, 0, 9, 9), B_RGB32);
    fill_random(&source, 3);
    Canvas canvas(20, 20, B_RGB32, 0x111111);
    // Both rectangles are 20 x 10, so the scale is one to one. Source columns -10 to -1 do not
    // exist and their destination stays background; column 10 is the first to receive a pixel,
    // from source column 0. The missing part must not shift or stretch the rest.
    canvas.view->DrawBitmap(&source, BRect(-10, 0, 9, 9), BRect(0, 0, 19, 9));
    EXPECT_EQ(canvas.Word(0, 0), 0x111111u);
    EXPECT_EQ(canvas.Word(9, 0), 0x111111u);
    EXPECT_EQ(canvas.Word(10, 0), ((const uint32*)source.Bits())[0]);
}

TEST(DrawTest, SixteenBitBitmapsBothWays)
{
    // 5-6-5 and 5-5-5 pixels widen by repeating their top bits.
    struct Case {
        color_space space;
        uint16 pixel;
        uint32 word;
    } cases[] = {
        {B_RGB16, 0xf800, rgb(255, 0, 0)},     {B_RGB16, 0x07e0, rgb(0, 255, 0)},
        {B_RGB16, 0x8410, rgb(132, 130, 132)}, {B_RGB15, 0x7c00, rgb(255, 0, 0)},
        {B_RGB15, 0x4210, rgb(132, 132, 132)},
    };
    for (const Case& c : cases) {
        // First direction, from 16 bits to 32. In 0x8410 red is 16 of 5 bits, giving 128 + 4 =
        // 132, while green is 32 of 6 bits, giving 128 + 2 = 130.
        BBitmap source(BRect(0, 0, 0, 0), c.space);
        *(uint16*)source.Bits() = c.pixel;
        Canvas canvas(1, 1);
        canvas.view->DrawBitmap(&source);
        EXPECT_EQ(canvas.Rgb(0, 0), c.word) << std::hex << c.pixel;

        // The way back: filling with the widened colour must give the original 16-bit pixel again,
        // so a round trip loses nothing.
        BBitmap target(BRect(0, 0, 1, 0), c.space, true);
        BView* view = new BView(target.Bounds(), "v", B_FOLLOW_NONE, 0);
        target.AddChild(view);
        target.Lock();
        view->SetHighColor((c.word >> 16) & 0xff, (c.word >> 8) & 0xff, c.word & 0xff);
        // Only the second pixel is filled; the first must stay 0, which catches a write at the
        // wrong two-byte offset.
        view->FillRect(BRect(1, 0, 1, 0));
        target.Unlock();
        const uint16* p = (const uint16*)target.Bits();
        EXPECT_EQ(p[0], 0) << std::hex << c.pixel;
        EXPECT_EQ(p[1], c.pixel) << std::hex << c.pixel;
    }
}

TEST(DrawTest, TextInksTheExpectedBox)
{
    Canvas canvas(120, 30, B_RGB32, 0xffffff);
    font_height height;
    canvas.view->GetFontHeight(&height);
    EXPECT_GT(height.ascent, 8);
    EXPECT_LT(height.ascent, 14);
    EXPECT_GT(height.descent, 1);
    float width = canvas.view->StringWidth("Mixer");
    canvas.view->DrawString("Mixer", BPoint(10, 20));
    // Drawing text moves the pen by the same width that StringWidth reports, so measured layouts
    // and successive strings line up.
    EXPECT_FLOAT_EQ(canvas.view->PenLocation().x, 10 + width);
    // The limits start inverted, so the first inked pixel sets all four of them.
    int32 inkLeft = 1000, inkRight = -1, inkTop = 1000, inkBottom = -1;
    for (int32 y = 0; y < 30; y++)
        for (int32 x = 0; x < 120; x++)
            if (canvas.Rgb(x, y) != 0xffffff) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
    EXPECT_GE(inkLeft, 10);
    EXPECT_LE(inkRight, 10 + width + 1);
    EXPECT_GE(inkTop, 20 - height.ascent - 1);
    // No letter in this word goes below the baseline, so row 20 is the lowest that may hold ink.
    EXPECT_LE(inkBottom, 20);
    // This is the check that fails on a blank canvas. With no ink the starting values satisfy the
    // four limits above, but here the difference would be -1001.
    EXPECT_GT(inkRight - inkLeft, width / 2);
}

TEST(DrawTest, StringWidthGrowsWithTextAndSize)
{
    BFont font;
    EXPECT_EQ(font.Size(), 10);
    EXPECT_EQ(font.StringWidth(""), 0);
    float a = font.StringWidth("Source");
    float b = font.StringWidth("Source 1");
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    // The length argument stops the measurement after six bytes, which are just the first word.
    EXPECT_EQ(font.StringWidth("Source 1", 6), a);
    font.SetSize(20);
    // Hinting rounds each glyph's advance to a whole pixel.
    EXPECT_NEAR(font.StringWidth("Source"), 2 * a, 0.05f * 2 * a);
    EXPECT_GT(be_bold_font->StringWidth("Source"), a);
    EXPECT_EQ(*be_plain_font, BFont());
}

TEST(DrawTest, TextWithInvalidBytesDrawsAndLeavesTextWorking)
{
    // File names may hold any bytes; each byte that is not UTF-8 shows as
    // one replacement character, and text drawn afterwards is unharmed.
    BFont font;
    float good = font.StringWidth("Source");
    // Neither 0xff nor 0xfe can occur in UTF-8, so two replacement characters are expected between
    // the valid parts.
    const char* bad = "clip\xff\xfe.mp4";
    float replacement = font.StringWidth("\xef\xbf\xbd");
    EXPECT_GT(replacement, 0);
    EXPECT_NEAR(font.StringWidth(bad),
                font.StringWidth("clip") + 2 * replacement + font.StringWidth(".mp4"), 0.5);
    // A three-byte sequence cut off after two bytes counts as two bad bytes, not as one broken
    // character.
    EXPECT_NEAR(font.StringWidth("\xe2\x82"), 2 * replacement, 0.5);
    Canvas canvas(160, 30, B_RGB32, 0xffffff);
    canvas.view->DrawString(bad, BPoint(2, 20));
    // Measured again after the bad text was drawn, and compared exactly, to show that no error
    // state lingers in the text code.
    EXPECT_EQ(font.StringWidth("Source"), good);
    int32 inked = 0;
    for (int32 y = 0; y < 30; y++)
        for (int32 x = 0; x < 160; x++)
            inked += canvas.Rgb(x, y) != 0xffffff;
    EXPECT_GT(inked, 40);
}

// The order matters: the blended rectangle overlaps the red one, so its result depends on what was
// drawn before. Mode changes in between make a replay that drops or reorders state visible.
void draw_scene(BView* v)
{
    v->SetHighColor(200, 10, 10);
    v->FillRect(BRect(1, 1, 6, 4));
    v->SetDrawingMode(B_OP_BLEND);
    v->SetHighColor(192, 192, 192);
    v->FillRect(BRect(3, 2, 9, 7));
    v->SetDrawingMode(B_OP_COPY);
    v->SetHighColor(0, 0, 0);
    v->StrokeLine(BPoint(0, 9), BPoint(9, 0));
    v->FillEllipse(BRect(10, 2, 15, 8));
}

TEST(DrawTest, PictureReplayEqualsDirectDrawing)
{
    Canvas direct(20, 12, B_RGB32, 0x808080);
    draw_scene(direct.view);

    BPicture picture;
    Canvas recorded(20, 12, B_RGB32, 0x808080);
    recorded.view->BeginPicture(&picture);
    draw_scene(recorded.view);
    EXPECT_EQ(recorded.view->EndPicture(), &picture);
    // Nothing was drawn while recording.
    for (int32 y = 0; y < 12; y++)
        for (int32 x = 0; x < 20; x++)
            ASSERT_EQ(recorded.Word(x, y), 0x808080u);
    // Replaying the copy also checks that copying a picture carries over its recorded operations.
    BPicture copy(picture);
    recorded.view->DrawPicture(&copy, BPoint(0, 0));
    bool same =
        std::memcmp(recorded.bitmap.Bits(), direct.bitmap.Bits(), direct.bitmap.BitsLength()) == 0;
    if (!same)
        write_side_by_side("picture_replay", recorded.Row(0), direct.Row(0), 20, 12,
                           direct.bitmap.BytesPerRow() / 4);
    EXPECT_TRUE(same) << "see picture_replay.ppm: replayed left, direct right";
    // The scene makes nine calls on the view, counting the changes of colour and mode, so at least
    // nine operations must be recorded.
    EXPECT_GT(picture.CountOps(), 8);
}

TEST(DrawTest, PictureKeepsItsBitmapAndMovesWithTheOffset)
{
    BPicture picture;
    Canvas canvas(8, 8);
    {
        BBitmap bitmap(BRect(0, 0, 1, 1), B_RGB32);
        uint32* w = (uint32*)bitmap.Bits();
        w[0] = w[1] = w[2] = w[3] = 0xff00ff00;
        canvas.view->BeginPicture(&picture);
        canvas.view->DrawBitmap(&bitmap, BPoint(0, 0));
        canvas.view->EndPicture();
    }
    canvas.view->DrawPicture(&picture, BPoint(3, 4));
    expect_pixels(
        canvas, 8, 8, [](int32 x, int32 y) { return x >= 3 && x <= 4 && y >= 4 && y <= 5; },
        rgb(0, 255, 0), 0);
}

TEST(DrawTest, ShapesStayInsideTheirRectangles)
{
    struct Case {
        const char* name;
        void (*draw)(BView*);
    } cases[] = {
        {"fill ellipse", [](BView* v) { v->FillEllipse(BRect(2, 3, 12, 9)); }},
        {"stroke ellipse", [](BView* v) { v->StrokeEllipse(BRect(2, 3, 12, 9)); }},
        {"fill round rect", [](BView* v) { v->FillRoundRect(BRect(2, 3, 12, 9), 3, 3); }},
        {"stroke round rect", [](BView* v) { v->StrokeRoundRect(BRect(2, 3, 12, 9), 3, 3); }},
        {"fill triangle",
         [](BView* v) { v->FillTriangle(BPoint(2, 9), BPoint(12, 9), BPoint(7, 3)); }},
        {"stroke triangle",
         [](BView* v) { v->StrokeTriangle(BPoint(2, 9), BPoint(12, 9), BPoint(7, 3)); }},
        {"fill arc", [](BView* v) { v->FillArc(BRect(2, 3, 12, 9), 0, 180); }},
    };
    for (const Case& c : cases) {
        Canvas canvas(16, 14, B_RGB32, 0xffffff);
        c.draw(canvas.view);
        int32 ink = 0;
        for (int32 y = 0; y < 14; y++)
            for (int32 x = 0; x < 16; x++) {
                bool inside = x >= 2 && x <= 12 && y >= 3 && y <= 9;
                if (canvas.Rgb(x, y) != 0xffffff) {
                    ink++;
                    EXPECT_TRUE(inside) << c.name << " at " << x << "," << y;
                }
            }
        // Without a minimum of ink, a shape that draws nothing would pass the check that it stays
        // inside.
        EXPECT_GT(ink, 10) << c.name;
        // Filled shapes cover their centre and reach every side.
        if (std::strncmp(c.name, "fill", 4) == 0 && std::strcmp(c.name, "fill arc") != 0) {
            EXPECT_EQ(canvas.Rgb(7, 7), 0u) << c.name;
            EXPECT_EQ(canvas.Rgb(7, 9), 0u) << c.name;
        }
    }
}

// Shapes and text as a control draws them: what window threads do at once.
void draw_controls(BView* v)
{
    v->SetHighColor(0, 0, 0);
    v->StrokeLine(BPoint(2, 2), BPoint(37, 12));
    v->FillTriangle(BPoint(40, 4), BPoint(50, 4), BPoint(45, 10));
    // The pen size goes back to 1 after the ellipse, so that the thick pen applies to that shape
    // alone.
    v->SetPenSize(2);
    v->StrokeEllipse(BRect(2, 14, 20, 28));
    v->SetPenSize(1);
    v->SetHighColor(30, 90, 200);
    v->FillRoundRect(BRect(24, 14, 56, 28), 4, 4);
    v->FillArc(BRect(58, 2, 76, 20), 30, 240);
    v->SetHighColor(0, 0, 0);
    v->DrawString("Mixer 1", BPoint(2, 42));
}

TEST(DrawTest, BitmapsDrawnOnSeveralThreadsAtOnceMatchOneDrawnAlone)
{
    const int32 w = 80, h = 48;
    Canvas reference(w, h, B_RGB32, 0xffffff);
    draw_controls(reference.view);
    // Two samples, inside the triangle and inside the round rectangle, make sure the reference
    // holds real drawing; otherwise blank bitmaps would match each other.
    EXPECT_EQ(reference.Rgb(45, 6), 0u);
    EXPECT_EQ(reference.Rgb(40, 21), rgb(30, 90, 200));
    const int threads = 4, rounds = 40;
    // Each thread counts in its own element, so no lock is needed. The counts are read only after
    // every thread has been joined.
    std::vector<int> mismatches(threads, 0);
    std::vector<std::thread> drawers;
    for (int t = 0; t < threads; t++)
        drawers.emplace_back([&, t] {
            for (int r = 0; r < rounds; r++) {
                // Every round draws into a fresh canvas of its own, so the threads share no bitmap
                // or view; a mismatch therefore points to state shared inside the drawing code.
                Canvas canvas(w, h, B_RGB32, 0xffffff);
                draw_controls(canvas.view);
                if (std::memcmp(canvas.bitmap.Bits(), reference.bitmap.Bits(),
                                reference.bitmap.BitsLength()) != 0)
                    mismatches[t]++;
            }
        });
    for (std::thread& d : drawers)
        d.join();
    for (int t = 0; t < threads; t++)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

} // namespace
