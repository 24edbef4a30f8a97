// Overlays on the headless screen: offered only when the screen is told so,
// shown scaled wherever the view has the key colour.

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "TestViews.h"

using namespace kit_private;

namespace
{

// Has no Draw of its own, so its view colour is all that paints it; setting that to the key fills
// the whole frame with the key.
class KeyView : public BView
{
public:
    explicit KeyView(BRect frame) : BView(frame, "key", B_FOLLOW_NONE, B_WILL_DRAW) {}
};

class OverlayScreenTest : public HeadlessTest
{
protected:
    // Replaces the display that HeadlessTest::SetUp installed, so call it before making windows or
    // bitmaps. The fixture's screen pointer must be fetched again, as Pixel() and Sync() go
    // through it.
    void UseScreen(bool overlays)
    {
        headless_options options;
        options.width = 200;
        options.height = 100;
        options.overlays = overlays;
        set_display(new HeadlessDisplay(options));
        screen = headless_display();
    }
};

BBitmap* overlay_bitmap(color_space space)
{
    BBitmap* b = new BBitmap(BRect(0, 0, 1, 1), B_BITMAP_WILL_OVERLAY, space);
    // A refused bitmap is returned with its pixels untouched, so that the caller can look at
    // InitCheck() itself.
    if (b->InitCheck() != B_OK)
        return b;
    uint8* bits = (uint8*)b->Bits();
    if (space == B_RGB32) {
        uint32 words[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff};
        for (int i = 0; i < 4; i++)
            ((uint32*)(bits + (i / 2) * b->BytesPerRow()))[i % 2] = words[i];
    } else {
        // The same red, green, blue and white as above, packed as 5-6-5 bits, so both colour
        // spaces can share one set of expected pixels.
        uint16 words[4] = {0xf800, 0x07e0, 0x001f, 0xffff};
        for (int i = 0; i < 4; i++)
            ((uint16*)(bits + (i / 2) * b->BytesPerRow()))[i % 2] = words[i];
    }
    return b;
}

} // namespace

TEST_F(OverlayScreenTest, WithoutOverlaysBitmapsAndViewsRefuse)
{
    UseScreen(false);
    std::unique_ptr<BBitmap> b(overlay_bitmap(B_RGB32));
    EXPECT_NE(b->InitCheck(), B_OK);
    BWindow* w = MakeWindow(BRect(0, 0, 19, 19), "plain");
    KeyView* view = new KeyView(w->Bounds());
    w->AddChild(view);
    BBitmap plain(BRect(0, 0, 1, 1), B_RGB32);
    rgb_color key;
    EXPECT_EQ(view->SetViewOverlay(&plain, plain.Bounds(), view->Bounds(), &key), B_UNSUPPORTED);
}

TEST_F(OverlayScreenTest, OverlayShowsThroughTheKeyColourScaled)
{
    UseScreen(true);
    for (color_space space : {B_RGB32, B_RGB16}) {
        std::unique_ptr<BBitmap> b(overlay_bitmap(space));
        ASSERT_EQ(b->InitCheck(), B_OK);
        BWindow* w = MakeWindow(BRect(10, 10, 49, 29), "overlay");
        KeyView* view = new KeyView(BRect(0, 0, 19, 19));
        w->AddChild(view);
        rgb_color key;
        ASSERT_EQ(view->SetViewOverlay(b.get(), b->Bounds(), view->Bounds(), &key), B_OK);
        // The key is known only once SetViewOverlay has filled it in. Setting it as view colour
        // before the window shows lets the first paint lay it down.
        view->SetViewColor(key);
        ShowAndSync(w);
        // 2 x 2 pixels over 20 x 20: each a 10 x 10 square.
        EXPECT_EQ(Pixel(10, 10), 0xff0000u) << space;
        // The view covers 10 to 29 on screen both ways, so this is the last pixel of the green
        // square: columns 20 to 29, rows 10 to 19.
        EXPECT_EQ(Pixel(29, 19), 0x00ff00u) << space;
        EXPECT_EQ(Pixel(19, 20), 0x0000ffu) << space;
        EXPECT_EQ(Pixel(29, 29), 0xffffffu) << space;
        // Outside the view the window's own pixels show.
        EXPECT_NE(Pixel(30, 10), 0xff0000u) << space;

        ASSERT_TRUE(w->Lock());
        view->ClearViewOverlay();
        w->Unlock();
        Sync();
        EXPECT_EQ(Pixel(10, 10), ((uint32)key.red << 16) | ((uint32)key.green << 8) | key.blue);
        ASSERT_TRUE(w->Lock());
        w->Quit();
        // The window has already been told to quit, so it must leave the list, or TearDown would
        // lock and quit it a second time.
        windows.clear();
    }
}
