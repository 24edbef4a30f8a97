#pragma once
// The experimental mixer's worker: per-channel add (modulo 255), subtract,
// maximum or minimum of two frames, the smaller frame stretched by nearest
// neighbour.

#include <atomic>
#include <vector>

#include "Rect.h"
#include "SupportDefs.h"

class BBitmap;

enum t_mix_op : int32 {
    MIX_OP_ADD = 0,
    MIX_OP_SUB = 1,
    MIX_OP_MAX = 2,
    MIX_OP_MIN = 3,
};

class ExpMix
{
public:
    // A B_RGB32 frame as raw words: width x height pixels, rows bytesPerRow apart.
    struct Frame {
        uint32* bits;
        int32 bytesPerRow;
        int32 width;
        int32 height;
    };

    ExpMix();

    // Settings view thread.
    void SetMixOp(t_mix_op value);

    // Pipeline thread. SetScale takes the smaller frame's bounds first.
    void SetScale(const BRect& smaller, const BRect& larger);
    void Mix(BBitmap* back, BBitmap* over, BBitmap* output);
    // over may be null (copy path); with back null too the output turns black.
    void MixFrames(const Frame* back, const Frame* over, const Frame& output);

    // Read once per row, so a change takes effect from the next row on.
    std::atomic<t_mix_op> op;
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
