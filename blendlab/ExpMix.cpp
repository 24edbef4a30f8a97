#include "ExpMix.h"

#include <algorithm>

#include "VectorClones.h"

namespace
{

// Each operation works on one colour byte of each frame at a time: the
// loops over bytes are vectorised a whole vector of channels at once.
struct AddOp {
    // (x + y) mod 255 from the byte sum s and its carry: without a carry
    // the sum is s, with one it is s + 256, which is s + 1 modulo 255; a
    // result of 255 is 0.
    static uint8 Channel(uint8 x, uint8 y)
    {
        const uint8 sum = static_cast<uint8>(x + y);
        const uint8 wrapped = static_cast<uint8>(sum + (sum < x));
        return wrapped == 255 ? 0 : wrapped;
    }
};

// A negative difference is clamped to 0 within its own channel.
struct SubOp {
    static uint8 Channel(uint8 x, uint8 y) { return x > y ? static_cast<uint8>(x - y) : 0; }
};

struct MaxOp {
    static uint8 Channel(uint8 x, uint8 y) { return std::max(x, y); }
};

struct MinOp {
    static uint8 Channel(uint8 x, uint8 y) { return std::min(x, y); }
};

// Every byte of the words, the fourth included, then the fourth set to 0.
template <class Op>
VECTOR_CLONES void combine_row(const uint32* back, const uint32* over, uint32* out, int32 count)
{
    const uint8* a = reinterpret_cast<const uint8*>(back);
    const uint8* b = reinterpret_cast<const uint8*>(over);
    uint8* o = reinterpret_cast<uint8*>(out);
    for (int32 k = 0; k < count * 4; k++)
        o[k] = Op::Channel(a[k], b[k]);
    for (int32 j = 0; j < count; j++)
        out[j] &= 0x00ffffff;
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
