// The X screen through the live input: a window painted by the test with a
// known picture, chosen in the settings view with the keyboard as the top
// left quarter of the screen, pointer not drawn; the frames the pipeline
// takes equal the picture. Runs under scripts/with-xvfb --size 320x240.

#include <gtest/gtest.h>

#include <cstdlib>

#include "CheckBox.h"
#include "ControlsTestSupport.h"
#include "LivePluginHost.h"
#include "LiveViewTest.h"
#include "MenuField.h"
#include "MenuItem.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib's name for int would hide LiveChoice::Status.
#undef Status

namespace
{

constexpr int kWidth = 160;
constexpr int kHeight = 120;

uint32 Picture(int x, int y)
{
    return (uint32)((x * 3) & 0xff) << 16 | (uint32)((y * 2) & 0xff) << 8 |
           (uint32)((x + y) & 0xff);
}

// A window at the screen's top left corner showing Picture, drawn once it is
// exposed and the server has it.
class PictureWindow
{
public:
    explicit PictureWindow(::Display* display) : fDisplay(display)
    {
        XSetWindowAttributes attributes;
        attributes.override_redirect = True;
        attributes.event_mask = ExposureMask;
        int screen = DefaultScreen(display);
        fWindow = XCreateWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0,
                                DefaultDepth(display, screen), InputOutput,
                                DefaultVisual(display, screen), CWOverrideRedirect | CWEventMask,
                                &attributes);
        XMapRaised(display, fWindow);
        XEvent event;
        do
            XNextEvent(display, &event);
        while (event.type != Expose);
        XImage* image =
            XCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                         ZPixmap, 0, nullptr, kWidth, kHeight, 32, 0);
        image->data = static_cast<char*>(std::malloc((size_t)image->bytes_per_line * kHeight));
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++)
                XPutPixel(image, x, y, Picture(x, y));
        GC gc = XCreateGC(display, fWindow, 0, nullptr);
        XPutImage(display, fWindow, gc, image, 0, 0, 0, 0, kWidth, kHeight);
        XFreeGC(display, gc);
        XDestroyImage(image);
        XSync(display, False);
    }
    ~PictureWindow()
    {
        XDestroyWindow(fDisplay, fWindow);
        XSync(fDisplay, False);
    }

private:
    ::Display* fDisplay;
    ::Window fWindow;
};

using LiveInputScreenTest = LiveViewTest;

TEST_F(LiveInputScreenTest, FramesOfAPartOfTheScreenEqualThePictureShownThere)
{
    ::Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display; run under scripts/with-xvfb";
    {
        PictureWindow picture(display);
        LivePluginHost& host = Plugin();
        Host(host.record->getUI(host.record));

        // The pointer sits at the screen's centre, on the corner of the part.
        Click(OnScreen(view->FindView("pointer")));
        EXPECT_EQ(
            with_lock(window,
                      [&] { return dynamic_cast<BCheckBox*>(view->FindView("pointer"))->Value(); }),
            B_CONTROL_OFF);
        Pick("input", "X screen");
        Pick("mode", "Top left quarter");

        bool matched = false;
        bigtime_t deadline = system_time() + 10000000;
        while (!matched && system_time() < deadline) {
            if (!host.windowLog.WaitFor(1, 200000))
                continue;
            host.windowLog.Take();
            host.record->lock(host.record);
            BBitmap* frame = host.record->getFrame(host.record);
            if (frame != nullptr && frame->Bounds() == BRect(0, 0, kWidth - 1, kHeight - 1)) {
                int wrong = 0;
                for (int y = 0; y < kHeight; y++) {
                    const uint32* row = reinterpret_cast<const uint32*>(
                        static_cast<const uint8*>(frame->Bits()) + y * frame->BytesPerRow());
                    for (int x = 0; x < kWidth; x++)
                        wrong += (row[x] & 0xffffff) != Picture(x, y);
                }
                EXPECT_EQ(wrong, 0);
                matched = true;
            }
            host.record->unlock(host.record);
        }
        EXPECT_TRUE(matched);
        EXPECT_EQ(host.record->outputSize(host.record), BRect(0, 0, kWidth - 1, kHeight - 1));
        EXPECT_TRUE(WaitForText("state", "Playing 160 × 120, 30 fps")) << Text("state");
    }
    XCloseDisplay(display);
}

} // namespace
