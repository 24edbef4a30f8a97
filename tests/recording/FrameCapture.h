#pragma once
// What the "Frame Capture" test output (addons/CaptureOutput.cpp) was
// handed, kept for the test that loaded it. It lives in a shared library
// of its own, so that the add-on and the test see the same store.

#include <vector>

#include <OS.h>

#define TC_CAPTURE_API __attribute__((visibility("default")))

class BBitmap;

struct CapturedFrame {
    bigtime_t when; // when the output was called, on the system clock
    int32 width;
    int32 height;
    std::vector<uint8> pixels; // width × 4 bytes a row; empty when only times are kept
};

// Forgets what was kept and keeps every frame from now on, with its pixels
// or only its time.
TC_CAPTURE_API void capture_begin(bool keepPixels);
TC_CAPTURE_API void capture_end();
TC_CAPTURE_API std::vector<CapturedFrame> capture_take();
TC_CAPTURE_API size_t capture_count();

// The output's own call, on the pipeline thread.
TC_CAPTURE_API void capture_frame(const BBitmap* frame);
