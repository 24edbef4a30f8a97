// An overlay follows its view as the window resizes, by the follow flags it
// was given, as a child view would.

#include <memory>

#include <View.h>

#include "FullScreenTestSupport.h"

namespace
{

class OverlayFollowTest : public FullScreenTest
{
};

} // namespace

TEST_F(OverlayFollowTest, TheDestinationFollowsTheViewByItsFlags)
{
    SetUpScreen(200, 100, {}, true);
    // A red overlay over the top left quarter of a 40 x 20 view, which then
    // grows to 80 x 40.
    struct Case {
        uint32 followFlags;
        BPoint inside;
        BPoint outside;
    } cases[] = {
        {B_FOLLOW_ALL, BPoint(55, 25), BPoint(65, 25)},
        {B_FOLLOW_LEFT | B_FOLLOW_TOP, BPoint(15, 5), BPoint(25, 5)},
        {B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BPoint(45, 25), BPoint(35, 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.followFlags);
        std::unique_ptr<BBitmap> bitmap(
            new BBitmap(BRect(0, 0, 0, 0), B_BITMAP_WILL_OVERLAY, B_RGB32));
        ASSERT_EQ(bitmap->InitCheck(), B_OK);
        *static_cast<uint32*>(bitmap->Bits()) = 0xff0000;
        BWindow* window = new BWindow(BRect(0, 0, 39, 19), "follow", B_TITLED_WINDOW, 0);
        BView* view = new BView(window->Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
        window->AddChild(view);
        rgb_color key;
        ASSERT_EQ(view->SetViewOverlay(bitmap.get(), bitmap->Bounds(), BRect(0, 0, 19, 9), &key,
                                       c.followFlags),
                  B_OK);
        view->SetViewColor(key);
        window->Show();
        window->Lock();
        window->ResizeTo(79, 39);
        window->Unlock();
        Sync();
        const uint32 keyWord = (uint32(key.red) << 16) | (uint32(key.green) << 8) | key.blue;
        EXPECT_EQ(screen->PixelAt(c.inside.x, c.inside.y), 0xff0000u);
        EXPECT_EQ(screen->PixelAt(c.outside.x, c.outside.y), keyWord);
        window->Lock();
        window->Quit();
        Sync();
    }
}
