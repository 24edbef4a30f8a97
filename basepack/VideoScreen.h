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

class VideoScreen : public BWindowScreen {
public:
    VideoScreen(uint32 space, status_t* error);
    ~VideoScreen() override;

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;
    void ScreenConnected(bool active) override;

    void Draw(BBitmap* frame);

    ScreenAccessLock accessLock;
    // Written on the window's thread at connection, read on the pipeline's.
    std::atomic<int32> screenHeight;
    std::atomic<int32> screenWidth;
    int32 frameHeight;
    int32 frameWidth;
    float xStep;
    float yStep;
    uint32* frameBuffer;
    uint16 rowWords;
    std::atomic<bool> connected;
    std::atomic<bool> geometryChanged;

private:
    void ComputeSourceIndices();

    // Source column of each display column and source row of each display
    // row, found by the running sums once per geometry.
    std::vector<int32> fSourceColumns;
    std::vector<int32> fSourceRows;
    bool fIndicesStale;
};

// Lets only key and mouse-movement events from the display reach the screen.
class InputFilter : public BMessageFilter {
public:
    InputFilter();
    filter_result Filter(BMessage* message, BHandler** target) override;
};
