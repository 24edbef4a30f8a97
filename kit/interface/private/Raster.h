#pragma once
// The kit's rasteriser: pixel kernels for fills, blits and drawing modes, and
// coverage masks of shapes and text (made with cairo, which only this
// rasteriser sees). Coordinates are target pixels; rectangles are inclusive.

#include <cstddef>
#include <vector>

#include "GraphicsDefs.h"
#include "InterfaceDefs.h"
#include "private/ViewHost.h"

namespace kit_private
{

struct IRect {
    int32 left, top, right, bottom;
    bool IsEmpty() const { return left > right || top > bottom; }
    int32 Width() const { return right - left + 1; }
    int32 Height() const { return bottom - top + 1; }
};

IRect irect_for(BRect rect);
IRect intersect(IRect a, IRect b);

// How source pixels meet the target.
struct Paint {
    drawing_mode mode = B_OP_COPY;
    source_alpha srcAlpha = B_PIXEL_ALPHA;
    alpha_function alphaFunc = B_ALPHA_OVERLAY;
    rgb_color high = {0, 0, 0, 255};
    rgb_color low = {255, 255, 255, 255};
    pattern pat = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
};

// Coverage of a shape over `box`: one byte per pixel, 0 (none) to 255 (full).
struct Mask {
    IRect box = {0, 0, -1, -1};
    int32 stride = 0;
    std::vector<uint8> data;

    void Reset(IRect area);
    uint8* Row(int32 y) { return data.data() + (size_t)(y - box.top) * stride; }
};

// Rows of a target as 32-bit words, converted to and from the target's colour
// space when it has fewer bytes per pixel.
class TargetRows
{
public:
    explicit TargetRows(const DrawTarget& target);
    uint32* Begin(int32 y, int32 left, int32 count);
    void End();
    bool IsDirect() const { return fDirect; }

private:
    DrawTarget fTarget;
    bool fDirect;
    int32 fY = 0, fLeft = 0, fCount = 0;
    std::vector<uint32> fScratch;
};

// Target word of a colour; `alpha` goes in the fourth byte.
inline uint32 word_for(rgb_color c, uint8 alpha)
{
    return (uint32)c.blue | (uint32)c.green << 8 | (uint32)c.red << 16 | (uint32)alpha << 24;
}

// Kernels: dst[i] = mode(dst[i], src[i]) blended by mask[i] (null: full).
// src words carry their alpha in the fourth byte (used by B_OP_ALPHA).
void combine_row(drawing_mode mode, alpha_function alphaFunc, uint32* dst, const uint32* src,
                 const uint8* mask, int32 count, uint32 highWord, uint32 lowWord);
// The same, one plain pixel at a time: the reference for tests.
void combine_row_reference(drawing_mode mode, alpha_function alphaFunc, uint32* dst,
                           const uint32* src, const uint8* mask, int32 count, uint32 highWord,
                           uint32 lowWord);

// Paints `paint` over the pixels of `area` inside every rectangle of `clip`,
// weighted by `mask` when given (the mask must cover `area`).
void paint_area(const DrawTarget& target, const std::vector<IRect>& clip, IRect area,
                const Paint& paint, Mask* mask);

// Nearest-neighbour column (or row) table: destination pixel i of `dstCount`
// takes source pixel srcFirst + floor((2i + 1) * srcCount / (2 * dstCount)).
int32 scaled_index(int32 i, int32 srcFirst, int32 srcCount, int32 dstCount);

// A source image for blits.
struct SourceImage {
    const void* bits = nullptr;
    int32 bytesPerRow = 0;
    int32 width = 0;
    int32 height = 0;
    color_space space = B_NO_COLOR_SPACE;
};

// Draws the source pixels `src` scaled into `dst` (target pixels; dst may
// reach outside the clip), clipped to `clip`.
void blit(const DrawTarget& target, const std::vector<IRect>& clip, const SourceImage& source,
          IRect src, IRect dst, const Paint& paint);

// Scales B_RGB32 words by the rule of scaled_index: the fast kernel and its
// plain reference. dstBits points at the destination's first pixel.
void scale_rgb32(const uint32* srcBits, int32 srcStrideWords, int32 srcWidth, int32 srcHeight,
                 uint32* dstBits, int32 dstStrideWords, int32 dstWidth, int32 dstHeight);
void scale_rgb32_reference(const uint32* srcBits, int32 srcStrideWords, int32 srcWidth,
                           int32 srcHeight, uint32* dstBits, int32 dstStrideWords, int32 dstWidth,
                           int32 dstHeight);

// Shapes into coverage masks (no antialiasing); coordinates in target pixels
// as floats, pixel (x, y) being the square from (x, y) to (x + 1, y + 1).
enum shape_kind { SHAPE_ELLIPSE, SHAPE_ROUND_RECT, SHAPE_POLYGON, SHAPE_ARC, SHAPE_LINE };
struct Shape {
    shape_kind kind = SHAPE_POLYGON;
    bool fill = true;
    float penSize = 1;
    cap_mode cap = B_BUTT_CAP;
    join_mode join = B_MITER_JOIN;
    IRect box = {0, 0, -1, -1}; // ellipse, round rect, arc: the pixels of the rectangle
    float xRadius = 0, yRadius = 0;
    float startAngle = 0, arcAngle = 0;
    std::vector<BPoint> points; // polygon corners or line ends: pixel coordinates
};
// Renders `shape` into `mask` over `limit` (the clip's bounding box); false
// when nothing is covered.
bool render_shape(const Shape& shape, IRect limit, Mask* mask);
// One-pixel line from pixel to pixel, both ends included.
bool render_thin_line(int32 x0, int32 y0, int32 x1, int32 y1, IRect limit, Mask* mask);

// The family of the plain and bold fonts: Liberation Sans, whose widths are
// those of the Helvetica the layouts were made for, where it is installed;
// DejaVu Sans otherwise.
const char* plain_family();

// Text with the font's family and face; `x`, `y` the baseline start in target pixels.
struct TextStyle {
    float size = 12;
    bool bold = false;
    bool fixed = false;
};
bool render_text(const char* text, int32 length, const TextStyle& style, float x, float y,
                 IRect limit, Mask* mask);
float text_width(const char* text, int32 length, const TextStyle& style);
void text_height(const TextStyle& style, float* ascent, float* descent, float* leading);

} // namespace kit_private
