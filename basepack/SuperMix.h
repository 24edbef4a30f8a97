#pragma once
// The alpha mixer's worker: a constant-alpha cross-fade of a background frame
// and an overlaid frame, the smaller frame stretched by nearest neighbour.

#include <atomic>
#include <vector>

#include "Rect.h"
#include "SupportDefs.h"

class BBitmap;

class SuperMix
{
public:
    // A B_RGB32 frame as raw words: width x height pixels, rows bytesPerRow apart.
    struct Frame {
        uint32* bits;
        int32 bytesPerRow;
        int32 width;
        int32 height;
    };

    SuperMix();

    // Settings view thread.
    void SetAlpha(uint8 value);

    // Pipeline thread. SetScale takes the smaller frame's bounds first.
    void SetScale(const BRect& smaller, const BRect& larger);
    void Mix(BBitmap* back, BBitmap* over, BBitmap* output);
    // over may be null (copy path); with back null too the output turns black.
    void MixFrames(const Frame* back, const Frame* over, const Frame& output);

    // Weight of the overlaid frame out of 256; the background gets 256 - alpha.
    std::atomic<uint8> alpha;
    float scaleX;
    float scaleY;

private:
    void UpdateColumnMaps(const Frame& back, bool backSmall, const Frame& over, bool overSmall,
                          int32 columns);

    // Source column of each output column, for each frame that is not read
    // straight across, and a row to gather it into; rebuilt only when the
    // sizes or the factor change.
    std::vector<int32> fBackColumns;
    std::vector<int32> fOverColumns;
    std::vector<uint32> fBackRow;
    std::vector<uint32> fOverRow;
    bool fBackGathered = false;
    bool fOverGathered = false;
    int32 fMapKey[6] = {-1, -1, -1, -1, -1, -1};
};
