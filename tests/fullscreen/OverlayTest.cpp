#include <cstring>

#include <Application.h>
#include <Screen.h>

#include "FullScreenTestSupport.h"
#include "OverlayWindow.h"

namespace {

class OverlayTest : public FullScreenTest {
protected:
    void SetUp() override
    {
        SetUpScreen(640, 480, {}, false);
        // The window hides and shows the cursor through the application object.
        app = new BApplication("application/x-vnd.tapioca-circus-overlay-test");
        window = new OverlayWindow(BRect(0, 0, 639, 479), &view);
        Sync();
    }

    void TearDown() override
    {
        window->Lock();
        window->Quit();
        Sync();
        delete app;
        FullScreenTest::TearDown();
    }

    static BBitmap* solid_frame(int32 width, int32 height, uint32 word)
    {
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
    EXPECT_FALSE(view->overlayActive);
    ASSERT_NE(view->bitmap, nullptr);
    EXPECT_EQ(view->bitmapBounds, frame->Bounds());
    EXPECT_EQ(std::memcmp(view->bitmap->Bits(), frame->Bits(), frame->BitsLength()), 0);

    window->PostMessage(TC_TOGGLE_OVERLAY);
    Sync();
    EXPECT_FALSE(screen->CursorVisible());
    view->UpdateBits(frame);
    Sync();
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
    BBitmap* small = solid_frame(160, 120, 0x00010203);
    BBitmap* large = solid_frame(640, 480, 0x00040506);
    view->UpdateBits(small);
    EXPECT_EQ(view->bitmapBounds, small->Bounds());
    view->UpdateBits(large);
    EXPECT_EQ(view->bitmapBounds, large->Bounds());
    EXPECT_EQ(view->bitmap->Bounds(), large->Bounds());
    EXPECT_EQ(static_cast<uint32*>(view->bitmap->Bits())[640 * 480 - 1], 0x00040506u);
    delete small;
    delete large;
}

} // namespace
