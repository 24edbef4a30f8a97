#include "SuperMix.h"

#include <bit>
#include <cstring>

#include "Bitmap.h"

namespace
{

// A bitmap whose rows cannot hold a word per pixel (not a 32-bit colour
// space) has no pixels to offer: it counts as absent.
SuperMix::Frame frame_of(BBitmap* bitmap)
{
    BRect bounds = bitmap->Bounds();
    SuperMix::Frame frame{static_cast<uint32*>(bitmap->Bits()), bitmap->BytesPerRow(),
                          bounds.IntegerWidth() + 1, bounds.IntegerHeight() + 1};
    if (frame.bytesPerRow < frame.width * 4)
        frame.bits = nullptr;
    return frame;
}

uint32* row_of(const SuperMix::Frame& frame, int32 row)
{
    return reinterpret_cast<uint32*>(reinterpret_cast<uint8*>(frame.bits) +
                                     static_cast<intptr_t>(row) * frame.bytesPerRow);
}

// trunc(index x scale) in float, kept within 0..last whatever the factor
// holds (stale, infinite or NaN after a zero extent).
int32 sample_index(int32 index, float scale, int32 last)
{
    float at = index * scale;
    if (!(at > 0))
        return 0;
    return at < last ? static_cast<int32>(at) : last;
}

int32 clamp_index(int32 index, int32 last)
{
    return index < last ? index : last;
}

// Built for AVX2 as well as the baseline, picked once at load: the wider
// integer multiplies make the blend keep up with memory.
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))

// (A x (256 - alpha) + B x alpha) >> 8 per channel, red and blue side by side
// in one word: neither lane's sum reaches 65536, so they never carry into each other.
VECTOR_CLONES void blend_row(const uint32* back, const uint32* over, uint32* out, int32 count,
                             uint32 alpha)
{
    const uint32 backWeight = 256 - alpha;
    for (int32 j = 0; j < count; j++) {
        const uint32 a = back[j], b = over[j];
        const uint32 redBlue = ((a & 0x00ff00ff) * backWeight + (b & 0x00ff00ff) * alpha) >> 8;
        const uint32 green = ((a & 0x0000ff00) * backWeight + (b & 0x0000ff00) * alpha) >> 8;
        out[j] = (redBlue & 0x00ff00ff) | (green & 0x0000ff00);
    }
}

void gather_row(const uint32* from, const int32* columns, uint32* to, int32 count)
{
    for (int32 j = 0; j < count; j++)
        to[j] = from[columns[j]];
}

// Copies rows of whole words; an output larger than the frame repeats the
// frame's last column and row instead of reading past them.
void copy_frame(const SuperMix::Frame& from, const SuperMix::Frame& to)
{
    const int32 copied = from.width < to.width ? from.width : to.width;
    for (int32 i = 0; i < to.height; i++) {
        const uint32* src = row_of(from, clamp_index(i, from.height - 1));
        uint32* dst = row_of(to, i);
        std::memcpy(dst, src, static_cast<size_t>(copied) * 4);
        const uint32 edge = src[copied - 1];
        for (int32 j = copied; j < to.width; j++)
            dst[j] = edge;
    }
}

void fill_black(const SuperMix::Frame& to)
{
    for (int32 i = 0; i < to.height; i++)
        std::memset(row_of(to, i), 0, static_cast<size_t>(to.width) * 4);
}

bool has_pixels(const SuperMix::Frame& frame)
{
    return frame.bits != nullptr && frame.width > 0 && frame.height > 0;
}

} // namespace

SuperMix::SuperMix() : alpha(127), scaleX(1.0f), scaleY(1.0f) {}

void SuperMix::SetAlpha(uint8 value)
{
    alpha.store(value, std::memory_order_relaxed);
}

void SuperMix::SetScale(const BRect& smaller, const BRect& larger)
{
    scaleX = (smaller.right - smaller.left) / (larger.right - larger.left);
    scaleY = (smaller.bottom - smaller.top) / (larger.bottom - larger.top);
}

void SuperMix::Mix(BBitmap* back, BBitmap* over, BBitmap* output)
{
    if (output == nullptr)
        return;
    Frame out = frame_of(output);
    Frame backFrame{}, overFrame{};
    if (back != nullptr)
        backFrame = frame_of(back);
    if (over != nullptr)
        overFrame = frame_of(over);
    MixFrames(back != nullptr ? &backFrame : nullptr, over != nullptr ? &overFrame : nullptr, out);
}

void SuperMix::UpdateColumnMaps(const Frame& back, bool backSmall, const Frame& over,
                                bool overSmall, int32 columns)
{
    const int32 key[6] = {columns,    back.width, backSmall,
                          over.width, overSmall,  std::bit_cast<int32>(scaleX)};
    if (std::memcmp(key, fMapKey, sizeof key) == 0)
        return;
    std::memcpy(fMapKey, key, sizeof key);

    auto build = [&](const Frame& frame, bool small, std::vector<int32>& map) {
        map.resize(columns);
        for (int32 j = 0; j < columns; j++)
            map[j] =
                small ? sample_index(j, scaleX, frame.width - 1) : clamp_index(j, frame.width - 1);
        return small || frame.width < columns;
    };
    fBackGathered = build(back, backSmall, fBackColumns);
    fOverGathered = build(over, overSmall, fOverColumns);
    fBackRow.resize(columns);
    fOverRow.resize(columns);
}

void SuperMix::MixFrames(const Frame* back, const Frame* over, const Frame& output)
{
    if (!has_pixels(output))
        return;
    if (back != nullptr && !has_pixels(*back))
        back = nullptr;
    if (over != nullptr && !has_pixels(*over))
        over = nullptr;
    if (back == nullptr)
        std::swap(back, over);
    if (back == nullptr) {
        fill_black(output);
        return;
    }
    if (over == nullptr) {
        copy_frame(*back, output);
        return;
    }

    // The frame that decides the output size (the wider, the taller on a tie)
    // is read one to one and the other stretched over it, so a frame that is
    // wider than the other but less tall is still read inside its bounds.
    const bool overLarge =
        over->width > back->width || (over->width == back->width && over->height > back->height);
    const bool backLarge =
        back->width > over->width || (back->width == over->width && back->height > over->height);
    const bool backSmall = overLarge;
    const bool overSmall = backLarge;

    UpdateColumnMaps(*back, backSmall, *over, overSmall, output.width);

    // A stretched frame's row is gathered once into a straight row, and kept
    // while the next output rows sample the same source row.
    int32 backGatheredRow = -1, overGatheredRow = -1;
    for (int32 i = 0; i < output.height; i++) {
        const int32 backRow = backSmall ? sample_index(i, scaleY, back->height - 1)
                                        : clamp_index(i, back->height - 1);
        const int32 overRow = overSmall ? sample_index(i, scaleY, over->height - 1)
                                        : clamp_index(i, over->height - 1);
        const uint32* backPixels = row_of(*back, backRow);
        if (fBackGathered) {
            if (backRow != backGatheredRow)
                gather_row(backPixels, fBackColumns.data(), fBackRow.data(), output.width);
            backGatheredRow = backRow;
            backPixels = fBackRow.data();
        }
        const uint32* overPixels = row_of(*over, overRow);
        if (fOverGathered) {
            if (overRow != overGatheredRow)
                gather_row(overPixels, fOverColumns.data(), fOverRow.data(), output.width);
            overGatheredRow = overRow;
            overPixels = fOverRow.data();
        }
        blend_row(backPixels, overPixels, row_of(output, i), output.width,
                  alpha.load(std::memory_order_relaxed));
    }
}
