#pragma once
// What the two stock mixers share: frames as raw words, the output-size
// rule's reading of two frames of different sizes (the larger read one to
// one, the smaller stretched over it by nearest neighbour), the copy path for
// one frame and black for none. A mixer supplies only its per-row operation.
// The rows of a large output are spread over the kit's worker threads and
// streamed to memory (RowBands.h, StreamedRows.h).
// Header-only, so each add-on carries its own copy and exports nothing more.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "FramePixels.h"
#include "Rect.h"
#include "RowBands.h"
#include "StreamedRows.h"
#include "SupportDefs.h"

class TwoFrameMixer
{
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
    // How the rows of a large output are spread over threads, and from
    // which size on an output is streamed to memory.
    RowBands bands;
    int64 streamedFrameBytes = kStreamedFrameBytes;

protected:
    static uint32* RowOf(const Frame& frame, int32 row)
    {
        return reinterpret_cast<uint32*>(reinterpret_cast<uint8*>(frame.bits) +
                                         static_cast<intptr_t>(row) * frame.bytesPerRow);
    }

    // Calls rowOp(back, over, out, width) for each output row in order, on
    // the calling thread, with both input rows already laid out straight
    // across the output; rowOp writes what it likes.
    template <class RowOp> void MixRows(BBitmap* back, BBitmap* over, BBitmap* output, RowOp rowOp)
    {
        Frame frames[3];
        const Frame* backFrame = FrameOf(back, &frames[0]);
        const Frame* overFrame = FrameOf(over, &frames[1]);
        const Frame* out = FrameOf(output, &frames[2]);
        if (out == nullptr || !Prepare(backFrame, overFrame, *out, 1))
            return;
        LayRows(*backFrame, *overFrame, 0, out->height, 0,
                [&](const uint32* backPixels, const uint32* overPixels, int32 i) {
                    rowOp(backPixels, overPixels, RowOf(*out, i), out->width);
                });
    }

    // Writes every output row with the mixer's row operation: per row,
    // rowOp.ForRow() (the mixer's settings, read once a row) is called as
    // op(back, over, out, count) over stretches of the row, both input rows
    // laid out straight across the output. The rows of a large output are
    // spread over bands and streamed to memory.
    template <class RowOp>
    void WriteRows(BBitmap* back, BBitmap* over, BBitmap* output, RowOp rowOp)
    {
        Frame frames[3];
        const Frame* out = FrameOf(output, &frames[2]);
        if (out != nullptr)
            WriteRows(FrameOf(back, &frames[0]), FrameOf(over, &frames[1]), *out, rowOp);
    }

    // over may be null (copy path); with back null too the output turns black.
    template <class RowOp>
    void WriteRows(const Frame* back, const Frame* over, const Frame& output, RowOp rowOp)
    {
        const int64 bytes = FrameBytes(output);
        if (!Prepare(back, over, output, bands.Threads(bytes)))
            return;
        const bool streamed = bytes >= streamedFrameBytes;
        bands.Run(output.height, bytes, [&](int32 first, int32 end, int32 thread) {
            LayRows(*back, *over, first, end, thread,
                    [&](const uint32* backPixels, const uint32* overPixels, int32 i) {
                        const auto op = rowOp.ForRow();
                        uint32* outPixels = RowOf(output, i);
                        if (!streamed) {
                            op(backPixels, overPixels, outPixels, output.width);
                            return;
                        }
                        write_row_streamed(outPixels, output.width,
                                           [&](int32 from, int32 count, uint32* to) {
                                               op(backPixels + from, overPixels + from, to, count);
                                           });
                    });
            if (streamed)
                finish_streamed_rows();
        });
    }

private:
    // A frame that is not in 32 bits has no pixels to offer: it counts as absent.
    static const Frame* FrameOf(BBitmap* bitmap, Frame* frame)
    {
        if (bitmap == nullptr)
            return nullptr;
        *frame = pixels_of(bitmap);
        return frame;
    }

    static int64 FrameBytes(const Frame& frame)
    {
        return static_cast<int64>(frame.bytesPerRow) * frame.height;
    }

    // Does the copy path (one frame) or turns the output black (none) and
    // answers false; with two frames, decides how each is read, readies the
    // column maps and scratch rows for `threads` threads and answers true.
    bool Prepare(const Frame*& back, const Frame*& over, const Frame& output, int32 threads)
    {
        if (!HasPixels(output))
            return false;
        if (back != nullptr && !HasPixels(*back))
            back = nullptr;
        if (over != nullptr && !HasPixels(*over))
            over = nullptr;
        if (back == nullptr)
            std::swap(back, over);
        if (back == nullptr) {
            FillBlack(output);
            return false;
        }
        if (over == nullptr) {
            CopyFrame(*back, output);
            return false;
        }

        // The frame that decides the output size (the wider, the taller on a
        // tie) is read one to one and the other stretched over it, so a frame
        // that is wider than the other but less tall is still read inside its bounds.
        const bool overLarge = over->width > back->width ||
                               (over->width == back->width && over->height > back->height);
        const bool backLarge = back->width > over->width ||
                               (back->width == over->width && back->height > over->height);
        fBackSmall = overLarge;
        fOverSmall = backLarge;
        UpdateColumnMaps(*back, fBackSmall, *over, fOverSmall, output.width, threads);
        return true;
    }

    // Calls perRow(backPixels, overPixels, i) for output rows first to end - 1,
    // with the scratch rows of `thread`.
    template <class PerRow>
    void LayRows(const Frame& back, const Frame& over, int32 first, int32 end, int32 thread,
                 PerRow perRow)
    {
        const size_t columns = fBackColumns.size();
        uint32* backRow = fGathered.data() + columns * (2 * thread);
        uint32* overRow = backRow + columns;
        // A stretched frame's row is gathered once into a straight row, and
        // kept while the next output rows sample the same source row.
        int32 backGatheredRow = -1, overGatheredRow = -1;
        for (int32 i = first; i < end; i++) {
            const int32 backIndex = fBackSmall ? SampleIndex(i, scaleY, back.height - 1)
                                               : ClampIndex(i, back.height - 1);
            const int32 overIndex = fOverSmall ? SampleIndex(i, scaleY, over.height - 1)
                                               : ClampIndex(i, over.height - 1);
            const uint32* backPixels = RowOf(back, backIndex);
            if (fBackGathered) {
                if (backIndex != backGatheredRow)
                    GatherRow(backPixels, fBackColumns.data(), backRow, int32(columns));
                backGatheredRow = backIndex;
                backPixels = backRow;
            }
            const uint32* overPixels = RowOf(over, overIndex);
            if (fOverGathered) {
                if (overIndex != overGatheredRow)
                    GatherRow(overPixels, fOverColumns.data(), overRow, int32(columns));
                overGatheredRow = overIndex;
                overPixels = overRow;
            }
            perRow(backPixels, overPixels, i);
        }
    }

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
    void CopyFrame(const Frame& from, const Frame& to) const
    {
        const int32 copied = from.width < to.width ? from.width : to.width;
        bands.Run(to.height, FrameBytes(to), [&](int32 first, int32 end, int32) {
            for (int32 i = first; i < end; i++) {
                const uint32* src = RowOf(from, ClampIndex(i, from.height - 1));
                uint32* dst = RowOf(to, i);
                std::memcpy(dst, src, static_cast<size_t>(copied) * 4);
                const uint32 edge = src[copied - 1];
                for (int32 j = copied; j < to.width; j++)
                    dst[j] = edge;
            }
        });
    }

    void FillBlack(const Frame& to) const
    {
        bands.Run(to.height, FrameBytes(to), [&](int32 first, int32 end, int32) {
            for (int32 i = first; i < end; i++)
                std::memset(RowOf(to, i), 0, static_cast<size_t>(to.width) * 4);
        });
    }

    // Source column of each output column, for each frame that is not read
    // straight across, and a pair of scratch rows for each thread; rebuilt
    // only when the sizes, the factor or the threads change.
    void UpdateColumnMaps(const Frame& back, bool backSmall, const Frame& over, bool overSmall,
                          int32 columns, int32 threads)
    {
        const int32 key[7] = {columns,    back.width, backSmall,
                              over.width, overSmall,  std::bit_cast<int32>(scaleX),
                              threads};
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
        fGathered.resize(static_cast<size_t>(columns) * 2 * threads);
    }

    std::vector<int32> fBackColumns;
    std::vector<int32> fOverColumns;
    // Two rows per thread: the back frame's gathered row, then the other's.
    std::vector<uint32> fGathered;
    bool fBackSmall = false;
    bool fOverSmall = false;
    bool fBackGathered = false;
    bool fOverGathered = false;
    int32 fMapKey[7] = {-1, -1, -1, -1, -1, -1, -1};
};
