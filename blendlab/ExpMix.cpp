#include "ExpMix.h"

#include <algorithm>

#include "VectorClones.h"

namespace
{

// "add" works on red and blue at once: values 0-255 in bits 0-7 and 16-23 of
// a word, each lane with room above it for the carry.
constexpr uint32 kLaneOnes = 0x00010001;
constexpr uint32 kLaneBytes = 0x00ff00ff;

struct AddOp {
    // (x + y) mod 255 for sums 0-510: subtract 255 while the value is at least 255.
    static uint32 Pixel(uint32 a, uint32 b)
    {
        uint32 sum = (a & kLaneBytes) + (b & kLaneBytes);
        uint32 wrap = ((sum + kLaneOnes) >> 8) & kLaneOnes;
        sum -= (wrap << 8) - wrap;
        wrap = ((sum + kLaneOnes) >> 8) & kLaneOnes;
        sum -= (wrap << 8) - wrap;
        uint32 green = (a & 0xff00) + (b & 0xff00);
        green -= green >= 0xff00 ? 0xff00 : 0;
        green -= green >= 0xff00 ? 0xff00 : 0;
        return sum | green;
    }
};

// Each channel is compared where it stands in the word, so no shifting is needed.
constexpr uint32 kRed = 0x00ff0000, kGreen = 0x0000ff00, kBlue = 0x000000ff;

// A negative difference is clamped to 0 within its own channel.
struct SubOp {
    static uint32 Channel(uint32 a, uint32 b, uint32 mask)
    {
        return (a & mask) - std::min(a & mask, b & mask);
    }
    static uint32 Pixel(uint32 a, uint32 b)
    {
        return Channel(a, b, kRed) | Channel(a, b, kGreen) | Channel(a, b, kBlue);
    }
};

struct MaxOp {
    static uint32 Pixel(uint32 a, uint32 b)
    {
        return std::max(a & kRed, b & kRed) | std::max(a & kGreen, b & kGreen) |
               std::max(a & kBlue, b & kBlue);
    }
};

struct MinOp {
    static uint32 Pixel(uint32 a, uint32 b)
    {
        return std::min(a & kRed, b & kRed) | std::min(a & kGreen, b & kGreen) |
               std::min(a & kBlue, b & kBlue);
    }
};

template <class Op>
VECTOR_CLONES void combine_row(const uint32* back, const uint32* over, uint32* out, int32 count)
{
    for (int32 j = 0; j < count; j++)
        out[j] = Op::Pixel(back[j], over[j]);
}

using CombineRow = void (*)(const uint32*, const uint32*, uint32*, int32);

// The operation is read for every row, so a menu choice shows part way through a frame.
struct OperationRow {
    const std::atomic<t_mix_op>& op;
    CombineRow ForRow() const
    {
        switch (op.load(std::memory_order_relaxed)) {
        case MIX_OP_SUB:
            return combine_row<SubOp>;
        case MIX_OP_MAX:
            return combine_row<MaxOp>;
        case MIX_OP_MIN:
            return combine_row<MinOp>;
        default:
            return combine_row<AddOp>;
        }
    }
};

} // namespace

ExpMix::ExpMix() : op(MIX_OP_ADD) {}

void ExpMix::SetMixOp(t_mix_op value)
{
    op.store(value, std::memory_order_relaxed);
}

void ExpMix::Mix(BBitmap* back, BBitmap* over, BBitmap* output)
{
    WriteRows(back, over, output, OperationRow{op});
}

void ExpMix::MixFrames(const Frame* back, const Frame* over, const Frame& output)
{
    WriteRows(back, over, output, OperationRow{op});
}
