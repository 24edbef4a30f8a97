#pragma once
// The experimental mixer's worker: per-channel add (modulo 255), subtract,
// maximum or minimum of two frames, the smaller frame stretched by nearest
// neighbour.

#include <atomic>

#include "TwoFrameMixer.h"

class BBitmap;

enum t_mix_op : int32 {
    MIX_OP_ADD = 0,
    MIX_OP_SUB = 1,
    MIX_OP_MAX = 2,
    MIX_OP_MIN = 3,
};

class ExpMix : public TwoFrameMixer
{
public:
    ExpMix();

    // Settings view thread.
    void SetMixOp(t_mix_op value);

    // Pipeline thread.
    void Mix(BBitmap* back, BBitmap* over, BBitmap* output);
    // over may be null (copy path); with back null too the output turns black.
    void MixFrames(const Frame* back, const Frame* over, const Frame& output);

    // Read once per row, so a change takes effect from the next row on.
    std::atomic<t_mix_op> op;
};
