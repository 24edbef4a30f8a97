/*
 * Carries pictures between the host's 32-bit frames and the buffers of a frei0r effect, whose
 * sides are multiples of 8. SetSize has to succeed first, as it allocates the buffers and builds
 * the row and column tables the copies rely on. TakeRow or TakeFrame then fills an input, and
 * GiveFrame brings the output back without its padding. Where CanOutputInto agrees, a host frame
 * can itself hold the output, and FinishOutputIn puts its colours in order in place.
 */
#include "FrameAdapter.h"

#include <algorithm>
#include <cstring>

#include <frei0r.h>

#include "FrameMemory.h"
#include "VectorClones.h"

namespace
{

inline uint32 swap_red_blue(uint32 word)
{
    // 0xAABBCCDD becomes 0xAADDCCBB. Swapping twice restores the word, so the same function serves
    // both directions.
    return (word & 0xFF00FF00u) | ((word >> 16) & 0xFFu) | ((word & 0xFFu) << 16);
}

struct ToBgra {
    // Makes every pixel opaque on the way in, whatever the host left in the fourth byte.
    uint32 operator()(uint32 word) const { return word | 0xFF000000u; }
};
struct ToRgba {
    uint32 operator()(uint32 word) const { return swap_red_blue(word) | 0xFF000000u; }
};
struct AsIs {
    uint32 operator()(uint32 word) const { return word; }
};
struct FromRgba {
    uint32 operator()(uint32 word) const { return swap_red_blue(word); }
};

template <class Convert> VECTOR_CLONES void convert_row(const uint32* from, uint32* to, int32 count)
{
    const Convert convert;
    for (int32 j = 0; j < count; j++)
        to[j] = convert(from[j]);
}

template <class Convert>
VECTOR_CLONES void gather_row(const uint32* from, const int32* columns, uint32* to, int32 count)
{
    const Convert convert;
    for (int32 j = 0; j < count; j++)
        to[j] = convert(from[columns[j]]);
}

// Calls f with the conversion into (toEffect) or out of the colour model.
template <class F> void with_conversion(int32 colourModel, bool toEffect, F f)
{
    // The conversion is passed as a type, so the choice is made once outside the pixel loops,
    // which stay simple enough to vectorise.
    if (colourModel == F0R_COLOR_MODEL_RGBA8888) {
        if (toEffect)
            f(ToRgba());
        else
            f(FromRgba());
    } else if (colourModel == F0R_COLOR_MODEL_BGRA8888 && toEffect) {
        f(ToBgra());
    } else {
        // Reached by BGRA on the way out, which already has the host's order, and by other models
        // both ways.
        f(AsIs());
    }
}

const uint32* row_at(const uint32* bits, int32 bytesPerRow, int32 y)
{
    // Steps in bytes because rows may be padded; the wider type keeps y * bytesPerRow from
    // overflowing 32 bits.
    return reinterpret_cast<const uint32*>(reinterpret_cast<const uint8*>(bits) +
                                           static_cast<intptr_t>(y) * bytesPerRow);
}

uint32* row_at(uint32* bits, int32 bytesPerRow, int32 y)
{
    return reinterpret_cast<uint32*>(reinterpret_cast<uint8*>(bits) +
                                     static_cast<intptr_t>(y) * bytesPerRow);
}

int32 round_up_8(int32 side)
{
    // 1081 becomes 1088, while 1080 stays as it is.
    return std::max<int32>(8, (side + 7) / 8 * 8);
}

int32 nearest_multiple_of_8(int64 side)
{
    return int32(std::clamp<int64>((side + 4) / 8 * 8, 8, FrameAdapter::kMaxSide));
}

} // namespace

void FrameAdapter::EffectSize(int32 width, int32 height, int32* effectWidth, int32* effectHeight)
{
    // For example, 3840 by 2160 becomes 2048 by 1152. A very flat 8000 by 10 would get a height of
    // 2, which is raised to 8.
    width = std::max<int32>(width, 1);
    height = std::max<int32>(height, 1);
    if (width <= kMaxSide && height <= kMaxSide) {
        *effectWidth = round_up_8(width);
        *effectHeight = round_up_8(height);
        return;
    }
    // The longer side becomes 2048; the other keeps the aspect, to the
    // nearest multiple of 8.
    const int64 longer = std::max(width, height);
    *effectWidth = nearest_multiple_of_8(int64(width) * kMaxSide / longer);
    *effectHeight = nearest_multiple_of_8(int64(height) * kMaxSide / longer);
}

FrameAdapter::FrameAdapter(int32 colourModel) : fColourModel(colourModel) {}

bool FrameAdapter::SetSize(int32 width, int32 height, int32 inputs)
{
    if (width == fWidth && height == fHeight && int32(fInputs.size()) == inputs &&
        fOutput.Words() != nullptr)
        return true;
    // Cleared before anything can fail, so after a failure the size is 0, TakeFrame and GiveFrame
    // touch no rows, and a repeated call tries again. The old buffers also go before new ones are
    // allocated.
    fWidth = fHeight = fEffectWidth = fEffectHeight = 0;
    fInputs.clear();
    fOutput = FrameBuffer();
    if (width <= 0 || height <= 0)
        return false;

    int32 effectWidth, effectHeight;
    EffectSize(width, height, &effectWidth, &effectHeight);
    const size_t words = size_t(effectWidth) * size_t(effectHeight);
    std::vector<FrameBuffer> frames;
    for (int32 i = 0; i < inputs; i++) {
        frames.emplace_back(words);
        if (frames.back().Words() == nullptr)
            return false;
    }
    FrameBuffer output(words);
    if (output.Words() == nullptr)
        return false;

    fScaled = width > kMaxSide || height > kMaxSide;
    fFirstRow.resize(size_t(height) + 1);
    // Host row y fills the effect's rows from entry y up to entry y + 1. Scaling 2160 rows to 1152
    // gives 0, 1, 2, 2, so host row 2 fills none. Unscaled, 1082 rows pad to 1088 and the last
    // one, 1081, fills rows 1081 to 1087.
    for (int32 y = 0; y <= height; y++) {
        if (fScaled)
            fFirstRow[y] = int32((int64(y) * effectHeight + height - 1) / height);
        else
            fFirstRow[y] = y < height ? y : effectHeight;
    }
    fInColumns.clear();
    fOutColumns.clear();
    if (fScaled) {
        fInColumns.resize(effectWidth);
        // The source column for each column of the effect: from 3840 to 2048, column 1 reads 1 and
        // column 2 reads 3.
        for (int32 c = 0; c < effectWidth; c++)
            fInColumns[c] = int32(int64(c) * width / effectWidth);
        fOutColumns.resize(width);
        for (int32 x = 0; x < width; x++)
            fOutColumns[x] = int32(int64(x) * effectWidth / width);
    }
    fInputs = std::move(frames);
    fOutput = std::move(output);
    fWidth = width;
    fHeight = height;
    fEffectWidth = effectWidth;
    fEffectHeight = effectHeight;
    return true;
}

void FrameAdapter::TakeRow(const uint32* row, int32 y, int32 which)
{
    const int32 first = fFirstRow[y], end = fFirstRow[y + 1];
    if (first >= end)
        return;
    uint32* frame = fInputs[which].Words();
    uint32* target = frame + size_t(first) * fEffectWidth;
    with_conversion(fColourModel, true, [&](auto convert) {
        using Convert = decltype(convert);
        if (fScaled) {
            gather_row<Convert>(row, fInColumns.data(), target, fEffectWidth);
        } else {
            convert_row<Convert>(row, target, fWidth);
            // Read after conversion, then repeated to the right so the padding continues the
            // picture's edge.
            const uint32 edge = target[fWidth - 1];
            for (int32 c = fWidth; c < fEffectWidth; c++)
                target[c] = edge;
        }
    });
    // Further rows fed by the same host row are copies, already converted.
    for (int32 r = first + 1; r < end; r++)
        std::memcpy(frame + size_t(r) * fEffectWidth, target, size_t(fEffectWidth) * 4);
}

void FrameAdapter::TakeFrame(const uint32* bits, int32 bytesPerRow, int32 which)
{
    for (int32 y = 0; y < fHeight; y++)
        TakeRow(row_at(bits, bytesPerRow, y), y, which);
}

bool FrameAdapter::CanOutputInto(const uint32* bits, int32 bytesPerRow) const
{
    // The effect writes a packed frame of its own size, so the host's must match it exactly, with
    // no row padding and the 16-byte alignment frei0r asks for.
    return frame_memory().writeIntoHostFrames && !fScaled && fEffectWidth == fWidth &&
           fEffectHeight == fHeight && bytesPerRow == fWidth * 4 &&
           reinterpret_cast<uintptr_t>(bits) % 16 == 0;
}

void FrameAdapter::FinishOutputIn(uint32* bits) const
{
    // Treats the frame as one run of pixels, which holds only for the unpadded rows CanOutputInto
    // requires. Each word is read before it is overwritten, so converting in place works.
    if (fColourModel == F0R_COLOR_MODEL_RGBA8888)
        convert_row<FromRgba>(bits, bits, fWidth * fHeight);
}

void FrameAdapter::GiveFrame(uint32* bits, int32 bytesPerRow) const
{
    const uint32* output = fOutput.Words();
    with_conversion(fColourModel, false, [&](auto convert) {
        using Convert = decltype(convert);
        for (int32 y = 0; y < fHeight; y++) {
            uint32* target = row_at(bits, bytesPerRow, y);
            if (fScaled) {
                // Rounds down, so the index stays inside the output: from 1152 rows back to 2160,
                // host row 2159 reads row 1151, the last.
                const int32 r = int32(int64(y) * fEffectHeight / fHeight);
                gather_row<Convert>(output + size_t(r) * fEffectWidth, fOutColumns.data(), target,
                                    fWidth);
            } else {
                convert_row<Convert>(output + size_t(y) * fEffectWidth, target, fWidth);
            }
        }
    });
}
