// Overlays through the SDL backend on a real X server, read back from its
// screen: a bitmap scaled into place wherever the window has the key colour,
// and, with TC_OVERLAYS=0, none offered so the output draws its frames.
// Runs under scripts/with-xvfb.

#include <gtest/gtest.h>


#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "Display.h"
#include "OS.h"
#include "OverlayWindow.h"
#include "View.h"
#include "Window.h"
#include "XRootPixel.h"

using namespace kit_private;

namespace
{

constexpr uint32 kKeyPixel = 0x010001;
constexpr uint32 kGreyPixel = 0x808080;
constexpr uint32 kRedPixel = 0xff0000;

// A colour both overlay colour spaces hold exactly.
struct colour {
    uint32 word;
    uint16 rgb16;
};
constexpr colour kRed{0xff0000, 0xf800};
constexpr colour kGreen{0x00ff00, 0x07e0};
constexpr colour kBlue{0x0000ff, 0x001f};
constexpr colour kWhite{0xffffff, 0xffff};
constexpr colour kYellow{0xffff00, 0xffe0};

class ColourView : public BView
{
public:
    ColourView(BRect frame, rgb_color c) : BView(frame, "colour", B_FOLLOW_NONE, B_WILL_DRAW)
    {
        SetViewColor(c);
    }
};

// Writes the bitmap's pixels as its owner must: between LockBits and UnlockBits.
void paint(BBitmap* b, const std::vector<colour>& pixels)
{
    ASSERT_EQ(b->LockBits(), B_OK);
    int32 width = b->Bounds().IntegerWidth() + 1;
    for (size_t i = 0; i < pixels.size(); i++) {
        uint8* row = (uint8*)b->Bits() + (i / width) * b->BytesPerRow();
        if (b->ColorSpace() == B_RGB32)
            ((uint32*)row)[i % width] = pixels[i].word;
        else
            ((uint16*)row)[i % width] = pixels[i].rgb16;
    }
    b->UnlockBits();
}

BBitmap* solid_frame(uint32 word)
{
    BBitmap* frame = new BBitmap(BRect(0, 0, 63, 47), B_RGB32);
    for (int32 i = 0; i < frame->BitsLength() / 4; i++)
        ((uint32*)frame->Bits())[i] = word;
    return frame;
}

class SdlOverlayTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // One connection for the whole run keeps the server from resetting.
        sX = XOpenDisplay(nullptr);
    }

    static void TearDownTestSuite()
    {
        if (sX)
            XCloseDisplay(sX);
    }

    void SetUp() override { ASSERT_NE(sX, nullptr) << "no X display; run under scripts/with-xvfb"; }

    void TearDown() override { Stop(); }

    void Start(bool overlays)
    {
        if (overlays)
            unsetenv("TC_OVERLAYS");
        else
            setenv("TC_OVERLAYS", "0", 1);
        std::string error;
        char name[] = "test";
        char option[] = "--display=sdl";
        char* argv[] = {name, option, nullptr};
        ASSERT_EQ(start_display(2, argv, &error), B_OK) << error;
    }

    // The windows go before the bitmaps they show, the display last.
    void Stop()
    {
        for (BWindow* w : windows)
            if (w->Lock())
                w->Quit();
        windows.clear();
        bitmaps.clear();
        stop_display();
        unsetenv("TC_OVERLAYS");
    }

    uint32 Pixel(int x, int y) { return root_pixel(sX, x, y); }

    // What the point shows once it shows `expected`, or after three seconds.
    uint32 WaitForPixel(int x, int y, uint32 expected)
    {
        uint32 pixel = Pixel(x, y);
        for (int i = 0; i < 150 && pixel != expected; i++) {
            snooze(20000);
            pixel = Pixel(x, y);
        }
        return pixel;
    }

    static ::Display* sX;
    std::vector<BWindow*> windows;
    std::vector<std::unique_ptr<BBitmap>> bitmaps;
};

::Display* SdlOverlayTest::sX = nullptr;

} // namespace

TEST_F(SdlOverlayTest, TheBitmapShowsScaledWhereTheWindowHasTheKeyColour)
{
    Start(true);
    // A 2 x 2 bitmap, red green / blue white, from `source` into an 80 x 80
    // square at (10, 0) of a 100 x 80 key view: each quadrant shows `shown`.
    struct Case {
        color_space space;
        BRect source;
        std::vector<colour> shown;
    } cases[] = {
        {B_RGB32, BRect(0, 0, 1, 1), {kRed, kGreen, kBlue, kWhite}},
        {B_RGB16, BRect(0, 0, 1, 1), {kRed, kGreen, kBlue, kWhite}},
        {B_RGB32, BRect(1, 0, 1, 1), {kGreen, kGreen, kWhite, kWhite}},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        ASSERT_TRUE(display()->OverlaysAvailable(c.space));
        bitmaps.emplace_back(new BBitmap(BRect(0, 0, 1, 1), B_BITMAP_WILL_OVERLAY, c.space));
        BBitmap* bitmap = bitmaps.back().get();
        ASSERT_EQ(bitmap->InitCheck(), B_OK);
        paint(bitmap, {kRed, kGreen, kBlue, kWhite});

        // Side by side, so no window shows what an earlier one left.
        int left = 40 + 200 * (int)i, top = 40;
        BWindow* w = new BWindow(BRect(left, top, left + 159, top + 79), "overlay", B_TITLED_WINDOW,
                                 B_NOT_RESIZABLE);
        windows.push_back(w);
        w->AddChild(new ColourView(BRect(100, 0, 159, 79), make_color(128, 128, 128)));
        ColourView* keyView = new ColourView(BRect(0, 0, 99, 79), make_color(0, 0, 0));
        w->AddChild(keyView);
        // The window's own pixels over the overlay.
        keyView->AddChild(new ColourView(BRect(50, 50, 69, 69), make_color(255, 0, 0)));
        rgb_color key;
        ASSERT_EQ(keyView->SetViewOverlay(bitmap, c.source, BRect(10, 0, 89, 79), &key), B_OK);
        keyView->SetViewColor(key);
        w->Show();

        struct Point {
            int x;
            int y;
            uint32 expected;
        } points[] = {
            {30, 20, c.shown[0].word}, {70, 20, c.shown[1].word}, {30, 60, c.shown[2].word},
            {85, 75, c.shown[3].word}, {60, 60, kRedPixel},       {5, 40, kKeyPixel},
            {130, 40, kGreyPixel},
        };
        for (const Point& p : points)
            EXPECT_EQ(WaitForPixel(left + p.x, top + p.y, p.expected), p.expected)
                << p.x << "," << p.y;

        // The display reads the bitmap as it composes: no one redraws the window.
        paint(bitmap, {kYellow, kYellow, kYellow, kYellow});
        EXPECT_EQ(WaitForPixel(left + 30, top + 20, kYellow.word), kYellow.word);

        // Without the overlay the window shows its own key colour.
        ASSERT_TRUE(w->Lock());
        keyView->ClearViewOverlay();
        w->Unlock();
        EXPECT_EQ(WaitForPixel(left + 30, top + 20, kKeyPixel), kKeyPixel);
        EXPECT_EQ(WaitForPixel(left + 60, top + 60, kRedPixel), kRedPixel);
    }
}

TEST_F(SdlOverlayTest, TheFullScreenOutputShowsItsFramesWithAndWithoutOverlays)
{
    for (bool overlays : {true, false}) {
        SCOPED_TRACE(overlays ? "overlays" : "TC_OVERLAYS=0");
        Start(overlays);
        EXPECT_EQ(display()->OverlaysAvailable(B_RGB32), overlays);
        EXPECT_EQ(display()->OverlaysAvailable(B_RGB16), overlays);
        BBitmap probe(BRect(0, 0, 15, 15), B_BITMAP_WILL_OVERLAY, B_RGB32);
        EXPECT_EQ(probe.InitCheck(), overlays ? B_OK : B_UNSUPPORTED);

        OverlayView* view = nullptr;
        OverlayWindow* window = new OverlayWindow(BRect(0, 0, 639, 479), &view);
        windows.push_back(window);
        std::unique_ptr<BBitmap> first(solid_frame(0x345678));
        view->UpdateBits(first.get());
        EXPECT_EQ(view->overlayActive, overlays);
        window->PostMessage(TC_TOGGLE_OVERLAY);
        // The window covers the whole screen.
        EXPECT_EQ(WaitForPixel(1000, 900, 0x345678), 0x345678u);

        std::unique_ptr<BBitmap> second(solid_frame(0x102030));
        view->UpdateBits(second.get());
        EXPECT_EQ(WaitForPixel(1000, 900, 0x102030), 0x102030u);
        EXPECT_EQ(WaitForPixel(5, 5, 0x102030), 0x102030u);
        Stop();
    }
}
