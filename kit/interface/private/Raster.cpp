#include "private/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "PixelFormats.h"

// The pixel loops are written to be vectorised; -O2's cheapest cost model
// would leave most of them scalar.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("tree-vectorize", "vect-cost-model=dynamic")
#endif

namespace kit_private
{

namespace
{

constexpr int32 kChunk = 256;

void k_copy(uint32* out, const uint32*, const uint32* s, int32 n)
{
    std::memcpy(out, s, (size_t)n * 4);
}

void k_blend(uint32* out, const uint32* d, const uint32* s, int32 n)
{
    for (int32 i = 0; i < n; i++) {
        uint32 a = d[i], b = s[i];
        out[i] = (((a & 0xfefefefeu) >> 1) + ((b & 0xfefefefeu) >> 1) + (a & b & 0x01010101u)) |
                 kAlphaMask;
    }
}

void k_add(uint32* out, const uint32* d, const uint32* s, int32 n)
{
    uint8* o = (uint8*)out;
    const uint8* a = (const uint8*)d;
    const uint8* b = (const uint8*)s;
    for (int32 i = 0; i < n * 4; i++) {
        uint32 v = (uint32)a[i] + b[i];
        o[i] = (uint8)(v > 255 ? 255 : v);
    }
    for (int32 i = 0; i < n; i++)
        out[i] |= kAlphaMask;
}

void k_subtract(uint32* out, const uint32* d, const uint32* s, int32 n)
{
    uint8* o = (uint8*)out;
    const uint8* a = (const uint8*)d;
    const uint8* b = (const uint8*)s;
    for (int32 i = 0; i < n * 4; i++)
        o[i] = (uint8)(a[i] > b[i] ? a[i] - b[i] : 0);
    for (int32 i = 0; i < n; i++)
        out[i] |= kAlphaMask;
}

void k_min(uint32* out, const uint32* d, const uint32* s, int32 n)
{
    uint8* o = (uint8*)out;
    const uint8* a = (const uint8*)d;
    const uint8* b = (const uint8*)s;
    for (int32 i = 0; i < n * 4; i++)
        o[i] = std::min(a[i], b[i]);
    for (int32 i = 0; i < n; i++)
        out[i] |= kAlphaMask;
}

void k_max(uint32* out, const uint32* d, const uint32* s, int32 n)
{
    uint8* o = (uint8*)out;
    const uint8* a = (const uint8*)d;
    const uint8* b = (const uint8*)s;
    for (int32 i = 0; i < n * 4; i++)
        o[i] = std::max(a[i], b[i]);
    for (int32 i = 0; i < n; i++)
        out[i] |= kAlphaMask;
}

void k_invert(uint32* out, const uint32* d, const uint32*, int32 n)
{
    for (int32 i = 0; i < n; i++)
        out[i] = ~d[i] | kAlphaMask;
}

void k_select(uint32* out, const uint32* d, int32 n, uint32 high, uint32 low)
{
    high &= kRgbMask;
    low &= kRgbMask;
    for (int32 i = 0; i < n; i++) {
        uint32 c = d[i] & kRgbMask;
        uint32 r = c == high ? low : (c == low ? high : c);
        out[i] = r | kAlphaMask;
    }
}

// Red and blue share one word, green rides alone: each 16-bit lane holds a
// channel product (at most 255 * 255), so the rounding division by 255 runs
// on both lanes at once without carries between them.
inline uint32 div255_lanes(uint32 x)
{
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

void k_alpha_overlay(uint32* out, const uint32* d, const uint32* s, int32 n)
{
    for (int32 i = 0; i < n; i++) {
        uint32 a = s[i] >> 24, na = 255 - a;
        uint32 dv = d[i], sv = s[i];
        uint32 rb = div255_lanes((sv & 0x00ff00ffu) * a + (dv & 0x00ff00ffu) * na);
        uint32 g = div255_lanes(((sv >> 8) & 0xffu) * a + ((dv >> 8) & 0xffu) * na);
        out[i] = kAlphaMask | rb | g << 8;
    }
}

inline uint32 composite_channel(uint32 sc, uint32 dc, uint32 a, uint32 da, uint32 ra)
{
    uint32 num = sc * a * 255 + dc * da * (255 - a);
    uint32 den = ra * 255;
    return (num + den / 2) / den;
}

void k_alpha_composite(uint32* out, const uint32* d, const uint32* s, int32 n)
{
    for (int32 i = 0; i < n; i++) {
        uint32 sv = s[i], dv = d[i];
        uint32 a = sv >> 24, da = dv >> 24;
        uint32 ra = a + div255(da * (255 - a));
        if (ra == 0) {
            out[i] = 0;
            continue;
        }
        uint32 b = composite_channel(sv & 0xff, dv & 0xff, a, da, ra);
        uint32 g = composite_channel((sv >> 8) & 0xff, (dv >> 8) & 0xff, a, da, ra);
        uint32 r = composite_channel((sv >> 16) & 0xff, (dv >> 16) & 0xff, a, da, ra);
        out[i] = ra << 24 | r << 16 | g << 8 | b;
    }
}

void k_lerp(uint32* dst, const uint32* r, const uint8* mask, int32 n)
{
    uint8* d = (uint8*)dst;
    const uint8* v = (const uint8*)r;
    for (int32 i = 0; i < n * 4; i++) {
        uint32 m = mask[i >> 2];
        d[i] = (uint8)div255(d[i] * (255 - m) + v[i] * m);
    }
}

void compute(drawing_mode mode, alpha_function alphaFunc, uint32* out, const uint32* d,
             const uint32* s, int32 n, uint32 high, uint32 low)
{
    switch (mode) {
    case B_OP_BLEND:
        k_blend(out, d, s, n);
        break;
    case B_OP_ADD:
        k_add(out, d, s, n);
        break;
    case B_OP_SUBTRACT:
        k_subtract(out, d, s, n);
        break;
    case B_OP_MIN:
        k_min(out, d, s, n);
        break;
    case B_OP_MAX:
        k_max(out, d, s, n);
        break;
    case B_OP_INVERT:
        k_invert(out, d, s, n);
        break;
    case B_OP_SELECT:
        k_select(out, d, n, high, low);
        break;
    case B_OP_ALPHA:
        if (alphaFunc == B_ALPHA_COMPOSITE)
            k_alpha_composite(out, d, s, n);
        else
            k_alpha_overlay(out, d, s, n);
        break;
    default:
        k_copy(out, d, s, n);
        break;
    }
}

} // namespace

IRect irect_for(BRect rect)
{
    return {(int32)std::floor(rect.left), (int32)std::floor(rect.top),
            (int32)std::floor(rect.right), (int32)std::floor(rect.bottom)};
}

IRect intersect(IRect a, IRect b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

void Mask::Reset(IRect area)
{
    box = area;
    stride = (area.Width() + 3) & ~3;
    data.assign((size_t)stride * area.Height(), 0);
}

TargetRows::TargetRows(const DrawTarget& target)
    : fTarget(target), fDirect(target.space == B_RGB32 || target.space == B_RGBA32)
{
}

uint32* TargetRows::Begin(int32 y, int32 left, int32 count)
{
    uint8* row = (uint8*)fTarget.bits + (size_t)y * fTarget.bytesPerRow;
    if (fDirect)
        return (uint32*)row + left;
    fY = y;
    fLeft = left;
    fCount = count;
    if ((int32)fScratch.size() < count)
        fScratch.resize(count);
    uint32* out = fScratch.data();
    switch (fTarget.space) {
    case B_CMAP8: {
        const uint32* pal = palette_words();
        for (int32 i = 0; i < count; i++)
            out[i] = pal[row[left + i]];
        break;
    }
    case B_GRAY8:
        for (int32 i = 0; i < count; i++) {
            uint32 g = row[left + i];
            out[i] = kAlphaMask | g << 16 | g << 8 | g;
        }
        break;
    case B_RGB16:
        for (int32 i = 0; i < count; i++)
            out[i] = rgb16_to_word(((const uint16*)row)[left + i]);
        break;
    case B_RGB15:
    case B_RGBA15:
        for (int32 i = 0; i < count; i++)
            out[i] = rgb15_to_word(((const uint16*)row)[left + i]);
        break;
    case B_RGB32_BIG:
        for (int32 i = 0; i < count; i++)
            out[i] = bswap_word(((const uint32*)row)[left + i]);
        break;
    default:
        std::memset(out, 0, (size_t)count * 4);
        break;
    }
    return out;
}

void TargetRows::End()
{
    if (fDirect)
        return;
    uint8* row = (uint8*)fTarget.bits + (size_t)fY * fTarget.bytesPerRow;
    const uint32* in = fScratch.data();
    switch (fTarget.space) {
    case B_CMAP8:
        for (int32 i = 0; i < fCount; i++)
            row[fLeft + i] = palette_index_for_word(in[i]);
        break;
    case B_GRAY8:
        for (int32 i = 0; i < fCount; i++) {
            uint32 w = in[i];
            row[fLeft + i] = (uint8)((((w >> 16) & 0xff) * 77 + ((w >> 8) & 0xff) * 150 +
                                      (w & 0xff) * 29 + 128) >>
                                     8);
        }
        break;
    case B_RGB16:
        for (int32 i = 0; i < fCount; i++)
            ((uint16*)row)[fLeft + i] = word_to_rgb16(in[i]);
        break;
    case B_RGB15:
    case B_RGBA15:
        for (int32 i = 0; i < fCount; i++)
            ((uint16*)row)[fLeft + i] = word_to_rgb15(in[i]);
        break;
    case B_RGB32_BIG:
        for (int32 i = 0; i < fCount; i++)
            ((uint32*)row)[fLeft + i] = bswap_word(in[i]);
        break;
    default:
        break;
    }
}

void combine_row(drawing_mode mode, alpha_function alphaFunc, uint32* dst, const uint32* src,
                 const uint8* mask, int32 count, uint32 highWord, uint32 lowWord)
{
    if (!mask) {
        compute(mode, alphaFunc, dst, dst, src, count, highWord, lowWord);
        return;
    }
    uint32 tmp[kChunk];
    for (int32 start = 0; start < count; start += kChunk) {
        int32 n = std::min(kChunk, count - start);
        compute(mode, alphaFunc, tmp, dst + start, src + start, n, highWord, lowWord);
        k_lerp(dst + start, tmp, mask + start, n);
    }
}

void combine_row_reference(drawing_mode mode, alpha_function alphaFunc, uint32* dst,
                           const uint32* src, const uint8* mask, int32 count, uint32 highWord,
                           uint32 lowWord)
{
    for (int32 i = 0; i < count; i++) {
        uint32 d = dst[i], s = src[i];
        int dc[4], sc[4], rc[4];
        for (int c = 0; c < 4; c++) {
            dc[c] = (d >> (8 * c)) & 0xff;
            sc[c] = (s >> (8 * c)) & 0xff;
        }
        int a = sc[3];
        for (int c = 0; c < 3; c++) {
            switch (mode) {
            case B_OP_BLEND:
                rc[c] = (dc[c] + sc[c]) / 2;
                break;
            case B_OP_ADD:
                rc[c] = std::min(255, dc[c] + sc[c]);
                break;
            case B_OP_SUBTRACT:
                rc[c] = std::max(0, dc[c] - sc[c]);
                break;
            case B_OP_MIN:
                rc[c] = std::min(dc[c], sc[c]);
                break;
            case B_OP_MAX:
                rc[c] = std::max(dc[c], sc[c]);
                break;
            case B_OP_INVERT:
                rc[c] = 255 - dc[c];
                break;
            case B_OP_ALPHA:
                if (alphaFunc == B_ALPHA_COMPOSITE) {
                    int ra = a + (int)std::lround(dc[3] * (255 - a) / 255.0);
                    rc[c] =
                        ra == 0
                            ? 0
                            : (int)std::lround((sc[c] * a * 255.0 + dc[c] * dc[3] * (255.0 - a)) /
                                               (ra * 255.0));
                } else {
                    rc[c] = (int)std::lround((sc[c] * a + dc[c] * (255 - a)) / 255.0);
                }
                break;
            default:
                rc[c] = sc[c];
                break;
            }
        }
        rc[3] = 255;
        if (mode == B_OP_COPY || mode == B_OP_OVER || mode == B_OP_ERASE)
            rc[3] = sc[3];
        if (mode == B_OP_ALPHA && alphaFunc == B_ALPHA_COMPOSITE)
            rc[3] = a + (int)std::lround(dc[3] * (255 - a) / 255.0);
        uint32 r = 0;
        for (int c = 0; c < 4; c++)
            r |= (uint32)rc[c] << (8 * c);
        if (mode == B_OP_SELECT) {
            uint32 c = d & kRgbMask;
            uint32 h = highWord & kRgbMask, l = lowWord & kRgbMask;
            r = (c == h ? l : c == l ? h : c) | kAlphaMask;
        }
        if (mode == B_OP_ALPHA && alphaFunc == B_ALPHA_COMPOSITE && (r >> 24) == 0)
            r = 0;
        if (mask) {
            int m = mask[i];
            uint32 o = 0;
            for (int c = 0; c < 4; c++) {
                int rv = (r >> (8 * c)) & 0xff;
                o |= (uint32)std::lround((dc[c] * (255 - m) + rv * m) / 255.0) << (8 * c);
            }
            r = o;
        }
        dst[i] = r;
    }
}

void paint_area(const DrawTarget& target, const std::vector<IRect>& clip, IRect area,
                const Paint& paint, Mask* mask)
{
    drawing_mode mode = paint.mode;
    bool alpha = mode == B_OP_ALPHA;
    uint8 highAlpha = alpha ? paint.high.alpha : 255;
    uint8 lowAlpha =
        alpha ? (paint.srcAlpha == B_CONSTANT_ALPHA ? paint.high.alpha : paint.low.alpha) : 255;
    uint32 high = word_for(paint.high, highAlpha);
    uint32 low = word_for(paint.low, lowAlpha);

    // Pattern bits choose the source colour, or (OVER, ERASE, INVERT, SELECT)
    // which pixels are touched at all.
    bool bitsSelectPixels =
        mode == B_OP_OVER || mode == B_OP_ERASE || mode == B_OP_INVERT || mode == B_OP_SELECT;
    uint32 onWord = mode == B_OP_ERASE ? low : high;
    uint32 offWord = low;
    bool allOn = true, allOff = true;
    for (uint8 b : paint.pat.data) {
        allOn = allOn && b == 0xff;
        allOff = allOff && b == 0;
    }
    if (bitsSelectPixels && allOff)
        return;
    drawing_mode kernelMode = mode == B_OP_OVER || mode == B_OP_ERASE ? B_OP_COPY : mode;
    bool uniform = allOn || (allOff && !bitsSelectPixels);
    uint32 uniformWord = allOn ? onWord : offWord;

    TargetRows rows(target);
    uint32 src[kChunk];
    uint8 pm[kChunk];
    for (const IRect& c : clip) {
        IRect r = intersect(c, area);
        if (mask)
            r = intersect(r, mask->box);
        if (r.IsEmpty())
            continue;
        int32 width = r.Width();
        for (int32 y = r.top; y <= r.bottom; y++) {
            uint32* row = rows.Begin(y, r.left, width);
            const uint8* coverage = mask ? mask->Row(y) + (r.left - mask->box.left) : nullptr;
            if (uniform && !coverage && kernelMode == B_OP_COPY) {
                std::fill(row, row + width, uniformWord);
                rows.End();
                continue;
            }
            uint8 bits = paint.pat.data[y & 7];
            for (int32 start = 0; start < width; start += kChunk) {
                int32 n = std::min(kChunk, width - start);
                const uint8* m = coverage ? coverage + start : nullptr;
                if (uniform) {
                    std::fill(src, src + n, uniformWord);
                } else {
                    int32 x0 = r.left + start;
                    for (int32 i = 0; i < n; i++) {
                        uint32 on = (bits >> (7 - ((x0 + i) & 7))) & 1;
                        src[i] = bitsSelectPixels ? onWord : (on ? onWord : offWord);
                        pm[i] = (uint8)(0 - on);
                    }
                    if (bitsSelectPixels) {
                        if (m)
                            for (int32 i = 0; i < n; i++)
                                pm[i] &= m[i];
                        m = pm;
                    }
                }
                combine_row(kernelMode, paint.alphaFunc, row + start, src, m, n, high, low);
            }
            rows.End();
        }
    }
}

} // namespace kit_private
