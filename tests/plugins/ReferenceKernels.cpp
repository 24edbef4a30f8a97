/*
 * Computes expected frames to hold other kernels against. reference_mix picks a source position
 * for each output pixel, splits both words with channel, runs combine on red, green and blue and
 * joins the results. The two filters change their frame in place. The top byte of a result is 0,
 * except where reference_mix copies a lone background.
 */
#include "ReferenceKernels.h"

namespace
{

int32 channel(uint32 pixel, int shift)
{
    return static_cast<int32>((pixel >> shift) & 0xff);
}

int32 combine(ReferenceOp op, uint8 alpha, int32 a, int32 b)
{
    switch (op) {
    case ReferenceOp::Alpha:
        // The weights add up to 256, so the result fits 8 bits, but b never counts fully: 255 over
        // 0 at alpha 255 gives 65025 >> 8 = 254.
        return (a * (256 - alpha) + b * alpha) >> 8;
    case ReferenceOp::Add:
        // Wraps at 255, not 256: 200 + 100 gives 45, and a sum of exactly 255 gives 0.
        return (a + b) % 255;
    case ReferenceOp::Sub:
        return a - b < 0 ? 0 : a - b;
    case ReferenceOp::Max:
        return a > b ? a : b;
    case ReferenceOp::Min:
        return a < b ? a : b;
    }
    return 0;
}

// The product in float, truncated and cut to 8 bits; one that no int32
// holds counts as 0.
uint32 whacked(int32 value, float factor)
{
    const float product = value * factor;
    // NaN fails both comparisons, so the negated test sends it to 0 as well.
    if (!(product >= -2147483648.0f && product < 2147483648.0f))
        return 0;
    return static_cast<uint32>(static_cast<int32>(product)) & 0xff;
}

} // namespace

void reference_mix(ReferenceOp op, uint8 alpha, float scaleX, float scaleY, const TestFrame* back,
                   const TestFrame* over, TestFrame& output)
{
    if (over == nullptr) {
        for (int32 i = 0; i < output.height; i++)
            for (int32 j = 0; j < output.width; j++)
                output.at(i, j) = back->at(i, j);
        return;
    }
    // At most one of these flags is set. For equal sizes both are false and the factors go unused.
    const bool overLarge =
        over->width > back->width || (over->width == back->width && over->height > back->height);
    const bool backLarge =
        back->width > over->width || (back->width == over->width && back->height > over->height);
    for (int32 i = 0; i < output.height; i++) {
        for (int32 j = 0; j < output.width; j++) {
            const int32 si = static_cast<int32>(i * scaleY);
            const int32 sj = static_cast<int32>(j * scaleX);
            const uint32 a = overLarge ? back->at(si, sj) : back->at(i, j);
            const uint32 b = backLarge ? over->at(si, sj) : over->at(i, j);
            uint32 word = 0;
            for (int shift : {16, 8, 0})
                word |=
                    static_cast<uint32>(combine(op, alpha, channel(a, shift), channel(b, shift)))
                    << shift;
            output.at(i, j) = word;
        }
    }
}

void reference_whack(float red, float green, float blue, TestFrame& frame)
{
    for (int32 i = 0; i < frame.height; i++) {
        for (int32 j = 0; j < frame.width; j++) {
            const uint32 p = frame.at(i, j);
            frame.at(i, j) = whacked(channel(p, 16), red) << 16 |
                             whacked(channel(p, 8), green) << 8 | whacked(channel(p, 0), blue);
        }
    }
}

void reference_invert(TestFrame& frame)
{
    for (int32 i = 0; i < frame.height; i++) {
        for (int32 j = 0; j < frame.width; j++) {
            const uint32 p = frame.at(i, j);
            frame.at(i, j) = static_cast<uint32>(255 - channel(p, 16)) << 16 |
                             static_cast<uint32>(255 - channel(p, 8)) << 8 |
                             static_cast<uint32>(255 - channel(p, 0));
        }
    }
}
