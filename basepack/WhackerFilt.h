#pragma once
// The channel whacker's worker: scales red, green and blue of a frame in
// place, each by its own factor.

#include <atomic>

#include "RowBands.h"
#include "SupportDefs.h"

class BBitmap;

class WhackerFilt
{
public:
    WhackerFilt();

    // Pipeline thread.
    void Filter(BBitmap* bitmap);
    void FilterFrame(uint32* bits, int32 bytesPerRow, int32 width, int32 height);

    // Written by the settings view's thread; read at the start of every row.
    std::atomic<float> redScale;
    std::atomic<float> greenScale;
    std::atomic<float> blueScale;

    // How the rows of a large frame are spread over threads.
    RowBands bands;
};
