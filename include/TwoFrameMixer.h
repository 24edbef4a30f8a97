#pragma once
// What the two stock mixers share: frames as raw words, the output-size
// rule's reading of two frames of different sizes (the larger read one to
// one, the smaller stretched over it by nearest neighbour), the copy path for
// one frame and black for none. A mixer supplies only its per-row operation.
// Header-only, so each add-on carries its own copy and exports nothing more.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "FramePixels.h"
#include "Rect.h"
#include "SupportDefs.h"

class TwoFrameMixer {
public:
    using Frame = FramePixels;

    // Pipeline thread. Takes the smaller frame's bounds first.
    void SetScale(const BRect& smaller, const BRect& larger)
    {
        scaleX = (smaller.right - smaller.left) / (larger.right - larger.left);
        scaleY = (smaller.bottom - smaller.top) / (larger.bottom - larger.top);
    }

    // The output-size rule: the larger frame (the wider, the taller on a tie)
    // decides, and the smaller is stretched over it; a missing frame's bounds
    // are invalid.
    BRect OutputSize(BRect first, BRect second)
    {
        if (first.IsValid() && second.IsValid()) {
            const float w1 = first.right - first.left, w2 = second.right - second.left;
            const float h1 = first.bottom - first.top, h2 = second.bottom - second.top;
            if (w2 < w1 || (w2 == w1 && h2 < h1)) {
                SetScale(second, first);
                return first;
            }
            SetScale(first, second);
            return second;
        }
        if (first.IsValid()) {
            SetScale(first, first);
            return first;
        }
        SetScale(second, second);
        return second;
    }

    // Which of the sources' frames is the background: the chosen one when
    // both are there (0 the first source's, else the second's), otherwise
    // the one there is.
    static void Order(BBitmap* first, BBitmap* second, int32 background, BBitmap** back,
                      BBitmap** over)
    {
        if (first == nullptr || second == nullptr) {
            *back = first != nullptr ? first : second;
            *over = nullptr;
        } else {
            *back = background == 0 ? first : second;
            *over = background == 0 ? second : first;
        }
    }

    float scaleX = 1.0f;
    float scaleY = 1.0f;

protected:
    static uint32* RowOf(const Frame& frame, int32 row)
    {
        return reinterpret_cast<uint32*>(reinterpret_cast<uint8*>(frame.bits) +
                                         static_cast<intptr_t>(row) * frame.bytesPerRow);
    }

    // Calls rowOp(back, over, out, width) for each output row, with both
    // input rows already laid out straight across the output.
    template <class RowOp>
    void MixRows(BBitmap* back, BBitmap* over, BBitmap* output, RowOp rowOp)
    {
        if (output == nullptr)
            return;
        // A frame that is not in 32 bits has no pixels to offer: it counts as absent.
        const Frame out = pixels_of(output);
        Frame backFrame{}, overFrame{};
        if (back != nullptr)
            backFrame = pixels_of(back);
        if (over != nullptr)
            overFrame = pixels_of(over);
        MixRows(back != nullptr ? &backFrame : nullptr, over != nullptr ? &overFrame : nullptr,
                out, rowOp);
    }

    // over may be null (copy path); with back null too the output turns black.
    template <class RowOp>
    void MixRows(const Frame* back, const Frame* over, const Frame& output, RowOp rowOp)
    {
        if (!HasPixels(output))
            return;
        if (back != nullptr && !HasPixels(*back))
            back = nullptr;
        if (over != nullptr && !HasPixels(*over))
            over = nullptr;
        if (back == nullptr)
            std::swap(back, over);
        if (back == nullptr) {
            FillBlack(output);
            return;
        }
        if (over == nullptr) {
            CopyFrame(*back, output);
            return;
        }

        // The frame that decides the output size (the wider, the taller on a
        // tie) is read one to one and the other stretched over it, so a frame
        // that is wider than the other but less tall is still read inside its bounds.
        const bool overLarge = over->width > back->width ||
                               (over->width == back->width && over->height > back->height);
        const bool backLarge = back->width > over->width ||
                               (back->width == over->width && back->height > over->height);
        const bool backSmall = overLarge;
        const bool overSmall = backLarge;
        UpdateColumnMaps(*back, backSmall, *over, overSmall, output.width);

        // A stretched frame's row is gathered once into a straight row, and
        // kept while the next output rows sample the same source row.
        int32 backGatheredRow = -1, overGatheredRow = -1;
        for (int32 i = 0; i < output.height; i++) {
            const int32 backRow = backSmall ? SampleIndex(i, scaleY, back->height - 1)
                                            : ClampIndex(i, back->height - 1);
            const int32 overRow = overSmall ? SampleIndex(i, scaleY, over->height - 1)
                                            : ClampIndex(i, over->height - 1);
            const uint32* backPixels = RowOf(*back, backRow);
            if (fBackGathered) {
                if (backRow != backGatheredRow)
                    GatherRow(backPixels, fBackColumns.data(), fBackRow.data(), output.width);
                backGatheredRow = backRow;
                backPixels = fBackRow.data();
            }
            const uint32* overPixels = RowOf(*over, overRow);
            if (fOverGathered) {
                if (overRow != overGatheredRow)
                    GatherRow(overPixels, fOverColumns.data(), fOverRow.data(), output.width);
                overGatheredRow = overRow;
                overPixels = fOverRow.data();
            }
            rowOp(backPixels, overPixels, RowOf(output, i), output.width);
        }
    }

private:
    // trunc(index x scale) in float, kept within 0..last whatever the factor
    // holds (stale, infinite or NaN after a zero extent).
    static int32 SampleIndex(int32 index, float scale, int32 last)
    {
        const float at = index * scale;
        if (!(at > 0))
            return 0;
        return at < last ? static_cast<int32>(at) : last;
    }

    static int32 ClampIndex(int32 index, int32 last) { return index < last ? index : last; }

    static bool HasPixels(const Frame& frame)
    {
        return frame.bits != nullptr && frame.width > 0 && frame.height > 0;
    }

    static void GatherRow(const uint32* from, const int32* columns, uint32* to, int32 count)
    {
        for (int32 j = 0; j < count; j++)
            to[j] = from[columns[j]];
    }

    // Copies rows of whole words; an output larger than the frame repeats the
    // frame's last column and row instead of reading past them.
    static void CopyFrame(const Frame& from, const Frame& to)
    {
        const int32 copied = from.width < to.width ? from.width : to.width;
        for (int32 i = 0; i < to.height; i++) {
            const uint32* src = RowOf(from, ClampIndex(i, from.height - 1));
            uint32* dst = RowOf(to, i);
            std::memcpy(dst, src, static_cast<size_t>(copied) * 4);
            const uint32 edge = src[copied - 1];
            for (int32 j = copied; j < to.width; j++)
                dst[j] = edge;
        }
    }

    static void FillBlack(const Frame& to)
    {
        for (int32 i = 0; i < to.height; i++)
            std::memset(RowOf(to, i), 0, static_cast<size_t>(to.width) * 4);
    }

    // Source column of each output column, for each frame that is not read
    // straight across; rebuilt only when the sizes or the factor change.
    void UpdateColumnMaps(const Frame& back, bool backSmall, const Frame& over, bool overSmall,
                          int32 columns)
    {
        const int32 key[6] = {columns,    back.width, backSmall,
                              over.width, overSmall,  std::bit_cast<int32>(scaleX)};
        if (std::memcmp(key, fMapKey, sizeof key) == 0)
            return;
        std::memcpy(fMapKey, key, sizeof key);
        auto build = [&](const Frame& frame, bool small, std::vector<int32>& map) {
            map.resize(columns);
            for (int32 j = 0; j < columns; j++)
                map[j] = small ? SampleIndex(j, scaleX, frame.width - 1)
                               : ClampIndex(j, frame.width - 1);
            return small || frame.width < columns;
        };
        fBackGathered = build(back, backSmall, fBackColumns);
        fOverGathered = build(over, overSmall, fOverColumns);
        fBackRow.resize(columns);
        fOverRow.resize(columns);
    }

    std::vector<int32> fBackColumns;
    std::vector<int32> fOverColumns;
    std::vector<uint32> fBackRow;
    std::vector<uint32> fOverRow;
    bool fBackGathered = false;
    bool fOverGathered = false;
    int32 fMapKey[6] = {-1, -1, -1, -1, -1, -1};
};
