/*
 * Runs an OverlayWindow and its OverlayView against a test screen and reads the resulting pixels
 * back. Frames go in through UpdateBits, a posted TC_TOGGLE_OVERLAY shows the window, and Sync
 * comes before the screen is inspected. SetUp opens a display without overlays, so a test that
 * wants them first calls Close, then Open with the colour spaces to offer. Frames are filled with
 * one colour, which lets a few sampled points stand for the picture.
 */
#include <Application.h>
#include <Screen.h>

#include "FullScreenTestSupport.h"
#include "OverlayWindow.h"

namespace {

class OverlayTest : public FullScreenTest {
protected:
    void SetUp() override { Open(false, {}); }

    void Open(bool overlays, std::vector<color_space> spaces)
    {
        SetUpScreen(640, 480, {}, overlays, std::move(spaces));
        // The window hides and shows the cursor through the application object.
        app = new BApplication("application/x-vnd.tapioca-circus-overlay-test");
        window = new OverlayWindow(BRect(0, 0, 639, 479), &view);
        Sync();
    }

    void TearDown() override { Close(); }

    // Ends one session completely, base TearDown included, so that Open can set up another screen
    // within the same test. The null window marks a closed session and keeps a repeated call from
    // tearing down twice.
    void Close()
    {
        if (window == nullptr)
            return;
        window->Lock();
        // Quit needs the lock held and destroys the window, so the pointer is dropped at once. The
        // application object goes only after the window.
        window->Quit();
        window = nullptr;
        Sync();
        delete app;
        app = nullptr;
        FullScreenTest::TearDown();
    }

    void ShowOverlay()
    {
        window->PostMessage(TC_TOGGLE_OVERLAY);
        Sync();
    }

    static BBitmap* solid_frame(int32 width, int32 height, uint32 word)
    {
        // BRect edges are inclusive: a width of 320 gives a right edge of 319.
        BBitmap* frame = new BBitmap(BRect(0, 0, width - 1, height - 1), B_RGB32);
        uint32* bits = static_cast<uint32*>(frame->Bits());
        for (int32 i = 0; i < frame->BitsLength() / 4; i++)
            bits[i] = word;
        return frame;
    }

    BApplication* app = nullptr;
    OverlayWindow* window = nullptr;
    OverlayView* view = nullptr;
};

TEST_F(OverlayTest, WithoutOverlaysTheViewDrawsItsCopyOverTheScreen)
{
    BBitmap* frame = solid_frame(320, 240, 0x00123456);
    view->UpdateBits(frame);

    window->PostMessage(TC_TOGGLE_OVERLAY);
    Sync();
    EXPECT_FALSE(screen->CursorVisible());
    view->UpdateBits(frame);
    Sync();
    // The frame is 320 x 240, so the point (639, 479) has the colour only if the picture is
    // stretched over the screen. The mask drops the top byte, which holds no colour.
    for (BPoint p : {BPoint(0, 0), BPoint(639, 479), BPoint(320, 240)})
        EXPECT_EQ(screen->PixelAt(p.x, p.y) & 0xFFFFFF, 0x123456u) << p.x << "," << p.y;

    screen->TypeKey("\x1b");
    Sync();
    window->Lock();
    EXPECT_TRUE(window->IsHidden());
    window->Unlock();
    EXPECT_TRUE(screen->CursorVisible());
    delete frame;
}

TEST_F(OverlayTest, ANewFrameSizeRecreatesTheBitmap)
{
    ShowOverlay();
    BBitmap* small = solid_frame(160, 120, 0x00010203);
    BBitmap* large = solid_frame(640, 480, 0x00040506);
    // Only a copy of the large frame's size keeps its last pixel, which differs.
    static_cast<uint32*>(large->Bits())[640 * 480 - 1] = 0x00ff0000;
    view->UpdateBits(small);
    Sync();
    EXPECT_EQ(screen->PixelAt(639, 479) & 0xFFFFFF, 0x010203u);
    view->UpdateBits(large);
    Sync();
    EXPECT_EQ(screen->PixelAt(639, 479) & 0xFFFFFF, 0xff0000u);
    // The neighbour keeps the fill colour, so the red pixel was not widened by scaling.
    EXPECT_EQ(screen->PixelAt(638, 479) & 0xFFFFFF, 0x040506u);
    EXPECT_EQ(screen->PixelAt(0, 0) & 0xFFFFFF, 0x040506u);
    delete small;
    delete large;
}

TEST_F(OverlayTest, TheDisplayScalesAnRgb32OverlayThroughTheKeyColour)
{
    Close();
    Open(true, {B_RGB32, B_RGB16});
    BBitmap* frame = solid_frame(320, 240, 0x00345678);
    view->UpdateBits(frame);
    ASSERT_TRUE(view->overlayActive);
    EXPECT_EQ(view->colorSpace, B_RGB32);
    EXPECT_EQ(view->bitmap->Flags() & B_BITMAP_WILL_OVERLAY, uint32(B_BITMAP_WILL_OVERLAY));
    ShowOverlay();
    for (BPoint p : {BPoint(0, 0), BPoint(639, 479), BPoint(320, 240)})
        EXPECT_EQ(screen->PixelAt(p.x, p.y) & 0xFFFFFF, 0x345678u) << p.x << "," << p.y;

    // A new frame size makes a new overlay bitmap.
    BBitmap* larger = solid_frame(640, 480, 0x00101010);
    view->UpdateBits(larger);
    EXPECT_EQ(view->bitmapBounds, larger->Bounds());
    EXPECT_TRUE(view->overlayActive);
    Sync();
    EXPECT_EQ(screen->PixelAt(100, 100) & 0xFFFFFF, 0x101010u);
    delete frame;
    delete larger;
}

TEST_F(OverlayTest, WithoutA32BitOverlayTheFrameIsConvertedTo16Bits)
{
    Close();
    Open(true, {B_RGB16});
    BBitmap* frame = solid_frame(64, 48, 0x00FF8040);
    view->UpdateBits(frame);
    ASSERT_TRUE(view->overlayActive);
    ASSERT_EQ(view->colorSpace, B_RGB16);
    // Keeps the top 5, 6 and 5 bits of red, green and blue: 31 << 11, 32 << 5 and 8 combine to
    // 0xFC08.
    const uint16 expected = uint16(((0xFF >> 3) << 11) | ((0x80 >> 2) << 5) | (0x40 >> 3));
    const uint8* row = static_cast<const uint8*>(view->bitmap->Bits());
    int32 wrong = 0;
    // Rows are stepped by BytesPerRow because they may be longer than 64 pixels. Counting
    // mismatches gives one failure instead of up to 3072.
    for (int32 y = 0; y < 48; y++, row += view->bitmap->BytesPerRow())
        for (int32 x = 0; x < 64; x++)
            wrong += reinterpret_cast<const uint16*>(row)[x] != expected;
    EXPECT_EQ(wrong, 0);
    delete frame;
}

} // namespace
