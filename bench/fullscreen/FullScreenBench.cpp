// Measures VideoScreen::Draw onto a 1024 x 768 screen against memset of one
// screen's worth of words, and against memcpy of a 1920 x 1080 frame: the
// overlay view's copy of it into its overlay bitmap, and the SDL display's
// upload of that bitmap into its renderer's texture (as 32 and as 16 bits),
// all interleaved so they see the same machine state. Prints the medians and
// their ratios. The uploads need a display (scripts/with-xvfb).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <Application.h>
#include <Bitmap.h>
#include <HeadlessDisplay.h>
#include <OS.h>

#include "OverlayWindow.h"
#include "SdlOverlayUpload.h"
#include "VideoScreen.h"

namespace {

// The caller owns the frame. The product is unsigned and wraps modulo 2^32, so word 2 holds
// 1013904226, and neighbouring pixels differ. Filling it also touches the memory before anything
// is timed.
BBitmap* make_frame(int32 width, int32 height)
{
    BBitmap* frame = new BBitmap(BRect(0, 0, width - 1, height - 1), B_RGB32);
    uint32* bits = static_cast<uint32*>(frame->Bits());
    for (int32 i = 0; i < frame->BitsLength() / 4; i++)
        bits[i] = uint32(i * 2654435761u);
    return frame;
}

// Works on a copy and needs at least one value. The default 300 rounds give index 150, the upper
// of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// system_time counts whole microseconds, so the result has no finer steps. The call through
// std::function is included in each figure alike.
double time_us(const std::function<void()>& work)
{
    const bigtime_t start = system_time();
    work();
    return double(system_time() - start);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 300;
    kit_private::headless_options options;
    options.width = 1024;
    options.height = 768;
    // The one mode on offer is the one VideoScreen is asked for below.
    options.modes = {{1024, 768}};
    // The overlay view then takes the overlay path: a copy, no redraw.
    options.overlays = true;
    // Set before the BApplication and the windows are made, so that they come up on this display.
    kit_private::set_display(new kit_private::HeadlessDisplay(options));
    BApplication app("application/x-vnd.tapioca-circus-fullscreen-bench");

    status_t error = B_OK;
    VideoScreen* screen = new VideoScreen(B_32_BIT_1024x768, &error);
    if (error != B_OK) {
        std::fprintf(stderr, "no 1024x768 screen: %s\n", strerror_status(error));
        return 1;
    }
    // This thread is not the window's own, so it takes the window's lock around the call.
    screen->Lock();
    screen->Show();
    screen->Unlock();
    kit_private::headless_display()->Sync();

    // Filled in by the OverlayWindow constructor through the pointer it is given.
    OverlayView* overlay = nullptr;
    OverlayWindow* overlayWindow = new OverlayWindow(BRect(0, 0, 639, 479), &overlay);

    BBitmap* small = make_frame(320, 240);
    BBitmap* large = make_frame(1920, 1080);
    // 786,432 words, one for each pixel of the screen, so the memset writes as much as a
    // full-screen Draw in 32 bits has to cover.
    std::vector<uint32> words(1024 * 768);
    std::vector<uint8> copy(large->BitsLength());

    std::vector<double> memsetUs, smallUs, largeUs, memcpyUs, overlayUs, uploadUs, upload16Us;
    // An untimed first copy, made before overlayActive is read below and before the loop hands
    // overlay->bitmap to the upload.
    overlay->UpdateBits(large);
    BBitmap rgb16(large->Bounds(), B_BITMAP_WILL_OVERLAY, B_RGB16);
    std::memset(rgb16.Bits(), 0x5A, rgb16.BitsLength());
    SdlOverlayUpload sdl;
    std::string sdlError;
    // SDL is opened only when both bitmaps are usable. If an earlier test fails, sdlError stays
    // empty, and that is how the message at the end tells missing overlay bitmaps from an SDL
    // failure.
    const bool uploads = overlay->overlayActive && rgb16.InitCheck() == B_OK && sdl.Open(&sdlError);
    for (int r = 0; r < rounds; r++) {
        // The byte changes from round to round and starts again at 0 after 255.
        memsetUs.push_back(time_us([&] { std::memset(words.data(), r & 0xFF, words.size() * 4); }));
        smallUs.push_back(time_us([&] { screen->Draw(small); }));
        largeUs.push_back(time_us([&] { screen->Draw(large); }));
        memcpyUs.push_back(time_us([&] { std::memcpy(copy.data(), large->Bits(), copy.size()); }));
        overlayUs.push_back(time_us([&] { overlay->UpdateBits(large); }));
        // Without uploads these two lists stay empty, and median must not see an empty list, so
        // the printing below is under the same condition.
        if (uploads) {
            uploadUs.push_back(time_us([&] { sdl.Upload(overlay->bitmap); }));
            upload16Us.push_back(time_us([&] { sdl.Upload(&rgb16); }));
        }
    }
    // There are two yardsticks: the memset for the Draws, whose cost follows the screen's size,
    // and the memcpy for the overlay copy and the uploads, which move the whole large frame. A
    // Draw of 450 us against a memset of 200 us prints as 2.25.
    const double m = median(memsetUs);
    const double c = median(memcpyUs);
    std::printf("memset of 1024x768 words      %8.1f us\n", m);
    std::printf("Draw 320x240 onto 1024x768    %8.1f us  ratio %.2f (goal <= 2.5)\n",
                median(smallUs), median(smallUs) / m);
    std::printf("Draw 1920x1080 onto 1024x768  %8.1f us  ratio %.2f (goal <= 2.5)\n",
                median(largeUs), median(largeUs) / m);
    std::printf("memcpy of a 1920x1080 frame   %8.1f us\n", c);
    std::printf("overlay view's copy of it     %8.1f us  ratio %.2f (goal <= 1.2)\n",
                median(overlayUs), median(overlayUs) / c);
    if (uploads) {
        std::printf("SDL upload of that copy       %8.1f us  ratio %.2f (%s)\n", median(uploadUs),
                    median(uploadUs) / c, sdl.Driver().c_str());
        std::printf("SDL upload of it in 16 bits   %8.1f us  ratio %.2f (widened on the way)\n",
                    median(upload16Us), median(upload16Us) / c);
    } else {
        std::printf("SDL uploads not measured: %s\n",
                    sdlError.empty() ? "no overlay bitmaps" : sdlError.c_str());
    }

    // Quit needs the window locked and deletes it, so neither window is unlocked or deleted here.
    overlayWindow->Lock();
    overlayWindow->Quit();
    screen->Lock();
    screen->Quit();
    // The frames were handed to both windows, so they are deleted after those are gone.
    delete small;
    delete large;
    return 0;
}
