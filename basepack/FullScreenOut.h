#pragma once
// The full-screen output plug-in: frames go to the exclusive screen or to the
// overlay window, as the settings view chooses.

#include <atomic>

#include <Locker.h>
#include <TCPlugin.h>

class FullScreenUI;
class OverlayView;
class OverlayWindow;
class VideoScreen;

struct fullscreen_output_private {
    FullScreenUI* ui;
    VideoScreen* screen;
    OverlayWindow* overlayWindow;
    OverlayView* overlayView;
    std::atomic<bool> useOverlay;
    // Taken by output() while it draws and by the settings view while it
    // replaces the screen, so a frame never goes to a screen being deleted.
    BLocker screenLock;
};

void* instantiate_fullscreen_output(void* argument);

// Creates a screen for the mode; null, after disposing of it, when the mode
// cannot be had (its error code in *error).
VideoScreen* make_video_screen(uint32 space, status_t* error);
