#pragma once
// The alpha mixer's worker: a constant-alpha cross-fade of a background frame
// and an overlaid frame, the smaller frame stretched by nearest neighbour.

#include <atomic>

#include "TwoFrameMixer.h"

class BBitmap;

class SuperMix : public TwoFrameMixer
{
public:
    SuperMix();

    // Settings view thread.
    void SetAlpha(uint8 value);

    // Pipeline thread.
    void Mix(BBitmap* back, BBitmap* over, BBitmap* output);
    // over may be null (copy path); with back null too the output turns black.
    void MixFrames(const Frame* back, const Frame* over, const Frame& output);

    // Weight of the overlaid frame out of 256; the background gets 256 - alpha.
    std::atomic<uint8> alpha;
};
