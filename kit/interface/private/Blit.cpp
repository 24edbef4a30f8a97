// Bitmap blits with nearest-neighbour scaling.

#include <cstring>
#include <vector>

#include "PixelFormats.h"
#include "private/Raster.h"

namespace kit_private
{

namespace
{

// Source pixels of a row, gathered through a column table into words.
void gather_row(const SourceImage& source, const uint8* row, const int32* cols, int32 n,
                uint32* out)
{
    // Turns every format into 32-bit words, so the combining step needs to know only one layout.
    // The column table is not checked here; the caller must have trimmed it to the row.
    switch (source.space) {
    case B_RGB32:
    case B_RGBA32: {
        const uint32* s = (const uint32*)row;
        for (int32 i = 0; i < n; i++)
            out[i] = s[cols[i]];
        break;
    }
    case B_RGB32_BIG: {
        const uint32* s = (const uint32*)row;
        for (int32 i = 0; i < n; i++)
            out[i] = bswap_word(s[cols[i]]);
        break;
    }
    case B_CMAP8: {
        const uint32* pal = palette_words();
        for (int32 i = 0; i < n; i++)
            out[i] = pal[row[cols[i]]];
        break;
    }
    case B_GRAY8:
        for (int32 i = 0; i < n; i++) {
            // The grey level is repeated in all three colour bytes: 0x80 gives 0x808080 below the
            // alpha bits.
            uint32 g = row[cols[i]];
            out[i] = kAlphaMask | g << 16 | g << 8 | g;
        }
        break;
    case B_RGB16: {
        const uint16* s = (const uint16*)row;
        for (int32 i = 0; i < n; i++)
            out[i] = rgb16_to_word(s[cols[i]]);
        break;
    }
    case B_RGB15:
    case B_RGBA15: {
        const uint16* s = (const uint16*)row;
        for (int32 i = 0; i < n; i++)
            out[i] = rgb15_to_word(s[cols[i]]);
        break;
    }
    default:
        // A format without a case reads as zero words, so the line buffer never keeps stale
        // pixels.
        std::memset(out, 0, (size_t)n * 4);
        break;
    }
}

// Kernels computing out = mode(d, s) for whole words. out may equal d.
} // namespace

// Samples at the centre of destination pixel i, (i + 1/2) * srcCount / dstCount, doubled to stay
// in integers. Shrinking 4 pixels to 2 picks sources 1 and 3; stretching 2 to 4 picks 0, 0, 1, 1.
// The product is 64-bit because large sizes would overflow 32 bits. dstCount must not be zero.
int32 scaled_index(int32 i, int32 srcFirst, int32 srcCount, int32 dstCount)
{
    return srcFirst + (int32)(((int64)(2 * (int64)i + 1) * srcCount) / (2 * (int64)dstCount));
}

namespace
{

// Fills the table with what scaled_index gives for first, first + 1 and so on, but divides only
// during setup. `first` counts from the edge of the whole destination, so a clipped part samples
// the same source pixels as an unclipped draw.
void build_table(std::vector<int32>* table, int32 first, int32 count, int32 srcFirst,
                 int32 srcCount, int32 dstCount)
{
    table->resize(count);
    int32* t = table->data();
    // Exact integer stepping of (2i + 1) * srcCount / (2 * dstCount).
    int64 den = 2 * (int64)dstCount;
    int64 num = (2 * (int64)first + 1) * srcCount;
    // With srcCount 3 and dstCount 2, den is 4, q and rem start at 0 and 3, and each step adds 1
    // and 2. The entries are 0, then 2 after one carry.
    int64 q = num / den, rem = num % den;
    int64 stepQ = (2 * (int64)srcCount) / den, stepR = (2 * (int64)srcCount) % den;
    for (int32 i = 0; i < count; i++) {
        t[i] = srcFirst + (int32)q;
        q += stepQ;
        rem += stepR;
        // rem and stepR are both below den, so their sum is below 2 * den and one subtraction is
        // enough.
        if (rem >= den) {
            rem -= den;
            q++;
        }
    }
}

void scale_rows_rgb32(const uint8* srcBits, int32 srcBpr, const std::vector<int32>& cols,
                      const std::vector<int32>& rowsTable, uint8* dstBits, int32 dstBpr)
{
    int32 n = (int32)cols.size();
    const int32* c = cols.data();
    // Within one table the steps differ by at most one, so ends that lie n - 1 apart mean that
    // every step is 1, as in 3, 4, 5, 6. Such a row can be copied as one block.
    bool identity = n > 0 && c[n - 1] - c[0] == n - 1;
    const uint8* prevDst = nullptr;
    int32 prevRow = -1;
    for (size_t y = 0; y < rowsTable.size(); y++) {
        uint32* d = (uint32*)(dstBits + (size_t)y * dstBpr);
        int32 sy = rowsTable[y];
        // When stretching, neighbouring rows often share a source row, so the finished row above
        // is copied instead of sampled again. The initial -1 matches no valid row, so prevDst is
        // set before its first use.
        if (sy == prevRow) {
            std::memcpy(d, prevDst, (size_t)n * 4);
        } else {
            const uint32* s = (const uint32*)(srcBits + (size_t)sy * srcBpr);
            if (identity) {
                std::memcpy(d, s + c[0], (size_t)n * 4);
            } else {
                for (int32 i = 0; i < n; i++)
                    d[i] = s[c[i]];
            }
        }
        prevRow = sy;
        prevDst = (const uint8*)d;
    }
}

} // namespace

void scale_rgb32(const uint32* srcBits, int32 srcStrideWords, int32 srcWidth, int32 srcHeight,
                 uint32* dstBits, int32 dstStrideWords, int32 dstWidth, int32 dstHeight)
{
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return;
    // Kept per thread so that repeated calls reuse the memory; build_table overwrites every entry.
    thread_local std::vector<int32> cols, rowsTable;
    build_table(&cols, 0, dstWidth, 0, srcWidth, dstWidth);
    build_table(&rowsTable, 0, dstHeight, 0, srcHeight, dstHeight);
    // The strides arrive in words, but the row scaler counts in bytes.
    scale_rows_rgb32((const uint8*)srcBits, srcStrideWords * 4, cols, rowsTable, (uint8*)dstBits,
                     dstStrideWords * 4);
}

void scale_rgb32_reference(const uint32* srcBits, int32 srcStrideWords, int32 srcWidth,
                           int32 srcHeight, uint32* dstBits, int32 dstStrideWords, int32 dstWidth,
                           int32 dstHeight)
{
    // Works out each pixel directly from scaled_index, without tables or row copies, and gives the
    // same result as scale_rgb32 for valid sizes.
    for (int32 y = 0; y < dstHeight; y++)
        for (int32 x = 0; x < dstWidth; x++) {
            int32 sx = scaled_index(x, 0, srcWidth, dstWidth);
            int32 sy = scaled_index(y, 0, srcHeight, dstHeight);
            dstBits[(size_t)y * dstStrideWords + x] = srcBits[(size_t)sy * srcStrideWords + sx];
        }
}

void blit(const DrawTarget& target, const std::vector<IRect>& clip, const SourceImage& source,
          IRect src, IRect dst, const Paint& paint)
{
    // Besides having nothing to draw, an empty destination would make the table setup divide by
    // zero.
    if (src.IsEmpty() || dst.IsEmpty() || !source.bits || !target.bits)
        return;
    int32 sw = src.Width(), sh = src.Height(), dw = dst.Width(), dh = dst.Height();
    bool wordSource = source.space == B_RGB32 || source.space == B_RGBA32;
    bool canBeTransparent = source.space != B_RGB16 && source.space != B_RGB15 &&
                            source.space != B_RGBA15 && source.space != B_GRAY8;
    drawing_mode mode = paint.mode;
    // Transparent pixels are skipped in every mode but B_OP_COPY.
    bool skipTransparent = mode != B_OP_COPY && canBeTransparent;
    bool alpha = mode == B_OP_ALPHA;
    // The alpha of the pixels themselves counts only for B_RGBA32 without B_CONSTANT_ALPHA. Other
    // sources get 255, or the high colour's alpha when it is constant.
    bool constantAlpha = alpha && (paint.srcAlpha == B_CONSTANT_ALPHA || source.space != B_RGBA32);
    uint32 alphaWord = (uint32)(paint.srcAlpha == B_CONSTANT_ALPHA ? paint.high.alpha : 255) << 24;
    // Over and erase need no kernel of their own: they copy, and the mask built below leaves out
    // transparent pixels.
    drawing_mode kernelMode = mode == B_OP_OVER || mode == B_OP_ERASE ? B_OP_COPY : mode;
    uint32 high = word_for(paint.high, 255), low = word_for(paint.low, 255);

    TargetRows rows(target);
    std::vector<int32> cols, rowTable;
    std::vector<uint32> line;
    std::vector<uint8> maskLine;
    for (const IRect& c0 : clip) {
        IRect c = intersect(c0, dst);
        if (c.IsEmpty())
            continue;
        build_table(&cols, c.left - dst.left, c.Width(), src.left, sw, dw);
        build_table(&rowTable, c.top - dst.top, c.Height(), src.top, sh, dh);
        // The tables are monotonic: keep the part that samples inside the source.
        int32 x0 = 0, x1 = (int32)cols.size();
        // Trimming the two ends is enough to keep every later read inside the source, since the
        // values never decrease.
        while (x0 < x1 && cols[x0] < 0)
            x0++;
        while (x1 > x0 && cols[x1 - 1] >= source.width)
            x1--;
        int32 y0 = 0, y1 = (int32)rowTable.size();
        while (y0 < y1 && rowTable[y0] < 0)
            y0++;
        while (y1 > y0 && rowTable[y1 - 1] >= source.height)
            y1--;
        if (x0 >= x1 || y0 >= y1)
            continue;
        std::vector<int32> colsIn(cols.begin() + x0, cols.begin() + x1);
        std::vector<int32> rowsIn(rowTable.begin() + y0, rowTable.begin() + y1);
        // Move the start by what was trimmed, so the remaining pixels stay in place. Unscaled with
        // src.left at -2, the columns begin -2, -1, 0, so x0 is 2 and drawing starts two pixels
        // further right.
        int32 left = c.left + x0, top = c.top + y0, n = x1 - x0;

        // Whole words can go straight to the target only if nothing is masked or converted. For
        // 32-bit sources that means B_OP_COPY, as the other modes skip transparent pixels.
        if (kernelMode == B_OP_COPY && !skipTransparent && wordSource && rows.IsDirect()) {
            uint8* d = (uint8*)target.bits + (size_t)top * target.bytesPerRow + (size_t)left * 4;
            scale_rows_rgb32((const uint8*)source.bits, source.bytesPerRow, colsIn, rowsIn, d,
                             target.bytesPerRow);
            continue;
        }
        line.resize(n);
        maskLine.resize(n);
        for (size_t y = 0; y < rowsIn.size(); y++) {
            const uint8* srow = (const uint8*)source.bits + (size_t)rowsIn[y] * source.bytesPerRow;
            gather_row(source, srow, colsIn.data(), n, line.data());
            uint32* l = line.data();
            if (constantAlpha)
                for (int32 i = 0; i < n; i++)
                    l[i] = (l[i] & kRgbMask) | alphaWord;
            const uint8* m = nullptr;
            if (skipTransparent) {
                uint8* ml = maskLine.data();
                for (int32 i = 0; i < n; i++)
                    ml[i] = (uint8)(0 - (uint32)((l[i] & kRgbMask) != kTransparentWord));
                m = ml;
            }
            // Each Begin is paired with an End once the row has been combined, before the next row
            // starts.
            uint32* row = rows.Begin(top + (int32)y, left, n);
            combine_row(kernelMode, paint.alphaFunc, row, l, m, n, high, low);
            rows.End();
        }
    }
}

} // namespace kit_private
