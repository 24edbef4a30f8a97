/*
 * Builds the output's record and private data, sends each frame to the overlay view or to the
 * screen, and takes the windows and the settings view down again. The settings view shares the
 * private data: it sets the overlay flag and swaps the screen, which the output function reads
 * under screenLock.
 */
#include "FullScreenOut.h"

#include "FullScreenUI.h"
#include "OverlayWindow.h"
#include "VideoScreen.h"

namespace {

void fullscreen_output_output(tc_output_plugin* self, BBitmap* frame)
{
    auto* data = static_cast<fullscreen_output_private*>(self->data);
    if (data->useOverlay.load(std::memory_order_relaxed)) {
        data->overlayView->UpdateBits(frame);
        return;
    }
    if (!data->screenLock.Lock())
        return;
    // There is no screen after a refused mode or during a replacement; the frame is then dropped.
    if (data->screen != nullptr)
        data->screen->Draw(frame);
    data->screenLock.Unlock();
}

void fullscreen_output_free(tc_output_plugin* self)
{
    auto* data = static_cast<fullscreen_output_private*>(self->data);
    // The view's handlers reach the windows through data, so it goes before them.
    delete data->ui;
    data->ui = nullptr;
    if (data->screen != nullptr) {
        // Quit needs the lock held and deletes the window, so no delete follows.
        data->screen->Lock();
        data->screen->Quit();
        data->screen = nullptr;
    }
    data->overlayWindow->Lock();
    data->overlayWindow->Quit();
    data->overlayWindow = nullptr;
    data->overlayView = nullptr;
    delete data;
}

BView* fullscreen_output_getUI(tc_output_plugin* self)
{
    return static_cast<fullscreen_output_private*>(self->data)->ui;
}

} // namespace

VideoScreen* make_video_screen(uint32 space, status_t* error)
{
    VideoScreen* screen = new VideoScreen(space, error);
    if (*error >= B_OK)
        return screen;
    screen->Lock();
    screen->Quit();
    return nullptr;
}

void* instantiate_fullscreen_output(void*)
{
    auto* data = new fullscreen_output_private{};
    auto* record = new tc_output_plugin{};
    data->overlayWindow = new OverlayWindow(BRect(0, 0, 639, 479), &data->overlayView);
    data->useOverlay = false;
    status_t error = B_OK;
    // May be null; the plug-in is made all the same.
    data->screen = make_video_screen(B_32_BIT_640x480, &error);
    data->ui = new FullScreenUI(BRect(0, 0, 199, 99), "ui", data);
    record->output = fullscreen_output_output;
    record->free = fullscreen_output_free;
    record->getUI = fullscreen_output_getUI;
    record->data = data;
    return record;
}
