#pragma once
// The exclusive full-screen display: every frame stretched over the whole
// frame buffer by nearest-neighbour sampling.

#include <atomic>
#include <chrono>
#include <semaphore>
#include <vector>

#include <MessageFilter.h>
#include <WindowScreen.h>

class BBitmap;

// Orders frame-buffer writes against (dis)connection. A disconnection takes
// it and keeps it until the next connection releases it, from a thread other
// than the one that drew, and the very first connection releases it without
// any disconnection before: so it is a binary semaphore that starts taken.
class ScreenAccessLock {
public:
    ScreenAccessLock() : fSemaphore(0) {}
    void Acquire() { fSemaphore.acquire(); }
    // A drawing that cannot get the display quickly skips its frame rather
    // than stall the pipeline while the screen is away.
    bool TryAcquire() { return fSemaphore.try_acquire_for(std::chrono::milliseconds(20)); }
    void Release() { fSemaphore.release(); }

private:
    std::binary_semaphore fSemaphore;
};

// How a frame is laid on the display: stretched over all of it, whole with
// its aspect kept on black bars, or covering it with its aspect kept and its
// edges cropped.
enum video_screen_fit : int32 {
    VIDEO_SCREEN_STRETCH = 0,
    VIDEO_SCREEN_LETTERBOX = 1,
    VIDEO_SCREEN_FILL = 2,
};

class VideoScreen : public BWindowScreen {
public:
    VideoScreen(uint32 space, status_t* error);
    // A display of width x height on `monitor` (BWindowScreen::Monitors).
    VideoScreen(int32 width, int32 height, int32 monitor, status_t* error);
    ~VideoScreen() override;

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;
    void ScreenConnected(bool active) override;

    void Draw(BBitmap* frame);
    // From any thread; the next frame is laid out anew.
    void SetFit(video_screen_fit fit);

    ScreenAccessLock accessLock;
    // Written on the window's thread at connection, read on the pipeline's.
    std::atomic<int32> screenHeight{1};
    std::atomic<int32> screenWidth{1};
    int32 frameHeight = 0;
    int32 frameWidth = 0;
    float xStep = 0;
    float yStep = 0;
    uint32* frameBuffer = nullptr;
    uint16 rowWords = 0;
    std::atomic<bool> connected{false};
    std::atomic<bool> geometryChanged{false};

private:
    void Init();
    void ComputeSourceIndices();
    // Letterbox and fill: the frame's pixels nearest to each display
    // pixel's centre, within the part of the display the frame covers.
    void ComputeKeptAspect(video_screen_fit fit);

    std::atomic<int32> fFit{VIDEO_SCREEN_STRETCH};
    // Source column of each display column and source row of each display
    // row of the part of the display the frame covers, which starts at
    // (fDestLeft, fDestTop); found once per geometry.
    std::vector<int32> fSourceColumns;
    std::vector<int32> fSourceRows;
    int32 fDestLeft = 0;
    int32 fDestTop = 0;
    bool fIndicesStale = true;
};

// Lets only key and mouse-movement events from the display reach the screen.
class InputFilter : public BMessageFilter {
public:
    InputFilter();
    filter_result Filter(BMessage* message, BHandler** target) override;
};
