/*
 * Keeps a copy of the frames handed in between begin and end, under one lock because the output
 * and the test call from different threads.
 */
#include "FrameCapture.h"

#include <cstring>
#include <mutex>

#include <Bitmap.h>

namespace {

std::mutex gLock;
bool gKeeping = false;
bool gPixels = false;
std::vector<CapturedFrame> gFrames;

} // namespace

void capture_begin(bool keepPixels)
{
    std::lock_guard<std::mutex> hold(gLock);
    gFrames.clear();
    gKeeping = true;
    gPixels = keepPixels;
}

void capture_end()
{
    std::lock_guard<std::mutex> hold(gLock);
    gKeeping = false;
}

std::vector<CapturedFrame> capture_take()
{
    std::lock_guard<std::mutex> hold(gLock);
    // Moving empties the store but leaves keeping switched on.
    return std::move(gFrames);
}

size_t capture_count()
{
    std::lock_guard<std::mutex> hold(gLock);
    return gFrames.size();
}

void capture_frame(const BBitmap* frame)
{
    // Read before the lock, so that waiting for it doesn't make the frame look late.
    const bigtime_t now = system_time();
    std::lock_guard<std::mutex> hold(gLock);
    if (!gKeeping || frame == nullptr)
        return;
    const BRect bounds = frame->Bounds();
    CapturedFrame captured{now, bounds.IntegerWidth() + 1, bounds.IntegerHeight() + 1, {}};
    if (gPixels) {
        const size_t row = size_t(captured.width) * 4;
        captured.pixels.resize(row * size_t(captured.height));
        const auto* bits = static_cast<const uint8*>(frame->Bits());
        // Row by row, since the bitmap's rows may be longer than width × 4.
        for (int32 y = 0; y < captured.height; y++)
            std::memcpy(&captured.pixels[y * row], bits + size_t(y) * frame->BytesPerRow(), row);
    }
    gFrames.push_back(std::move(captured));
}
