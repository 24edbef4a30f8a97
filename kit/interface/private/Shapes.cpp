// Coverage masks of shapes and text, rasterised by cairo into A8 surfaces.

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "private/Raster.h"
#include "private/Utf8.h"

namespace kit_private
{

namespace
{

const char* family_for(const TextStyle& style)
{
    return style.fixed ? "DejaVu Sans Mono" : plain_family();
}

// Asks fontconfig for the best match to the name and accepts it only if the match's first family
// name is exactly the one asked for. A missing font is thus reported as false even though
// fontconfig offers a substitute.
bool family_installed(const char* family)
{
    FcPattern* pattern = FcNameParse((const FcChar8*)family);
    if (!pattern)
        return false;
    // Both substitutions have to run before FcFontMatch, which expects a pattern completed by the
    // configuration's rules and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* found = nullptr;
    // Fontconfig answers with its nearest face; only the family itself will do.
    bool installed = match && FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
                     strcmp((const char*)found, family) == 0;
    // The string in `found` belongs to `match`, so the comparison above has to be done before the
    // match is destroyed.
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return installed;
}

void set_font(cairo_t* cr, const TextStyle& style)
{
    cairo_select_font_face(cr, family_for(style), CAIRO_FONT_SLANT_NORMAL,
                           style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, style.size);
}

// One shared context for measuring text; cairo's font code serialises anyway.
// At exit it goes, with cairo's font caches, so that leak checkers see none.
struct Measurer {
    struct Height {
        TextStyle style;
        float ascent, descent, leading;
    };
    // Guards both `cr` and `heights`. It is not recursive: text_width and text_height each take
    // it, so neither may call the other, and render_text calls them without holding it.
    std::mutex lock;
    cairo_surface_t* surface;
    cairo_t* cr;
    // Controls ask for the font height all the time; there are few styles.
    std::vector<Height> heights;
    Measurer()
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cr = cairo_create(surface);
    }
    ~Measurer()
    {
        // Order matters here: cairo's static data may be reset only once no cairo object is alive,
        // and fontconfig can be shut down only after cairo's font caches have let go of its
        // patterns.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        cairo_debug_reset_static_data();
        FcFini();
    }
};

Measurer& measurer()
{
    static Measurer m;
    return m;
}

// Lets cairo draw straight into the mask's bytes. The mask must outlive this object and its data
// must not be resized meanwhile, and its stride must be one that cairo accepts for A8.
struct MaskContext {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;

    explicit MaskContext(Mask* mask)
    {
        surface = cairo_image_surface_create_for_data(mask->data.data(), CAIRO_FORMAT_A8,
                                                      mask->box.Width(), mask->box.Height(),
                                                      mask->stride);
        cr = cairo_create(surface);
        // Callers keep drawing in target coordinates: with box.left at 100, x = 100 lands in
        // column 0 of the mask.
        cairo_translate(cr, -mask->box.left, -mask->box.top);
        // An A8 surface stores alpha alone, so the black is irrelevant and the alpha of 1 makes a
        // fully covered pixel 255.
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
    }
    ~MaskContext()
    {
        cairo_destroy(cr);
        // Pending drawing must reach the mask's bytes before the caller reads them, which it can
        // do once this object has gone out of scope.
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
    }
};

// Sizes the mask to the part of `bounds` inside `limit`: columns 10 to 50 under a limit of 0 to 30
// give 10 to 30. On false the mask is left as it was, so callers must stop before making a
// MaskContext.
bool prepare(IRect bounds, IRect limit, Mask* mask)
{
    IRect area = intersect(bounds, limit);
    if (area.IsEmpty())
        return false;
    mask->Reset(area);
    return true;
}

void ellipse_path(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    // A stroked box one pixel wide or high has a zero radius. Scaling by zero would put the
    // context into an error state, so the ellipse becomes the straight line it collapses to.
    if (rx <= 0 || ry <= 0) {
        cairo_move_to(cr, cx - rx, cy - ry);
        cairo_line_to(cr, cx + rx, cy + ry);
        return;
    }
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Restoring before the caller strokes keeps the path but drops the scale, so the pen is not
    // stretched along with the ellipse.
    cairo_restore(cr);
}

void round_rect_path(cairo_t* cr, double l, double t, double r, double b, double rx, double ry)
{
    // Radii stop at half the side, where opposite corners meet: a width of 10 with rx = 8 uses 5.
    // A radius of zero or less gives a plain rectangle.
    rx = std::fmin(rx, (r - l) / 2);
    ry = std::fmin(ry, (b - t) / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, l, t, r - l, b - t);
        return;
    }
    auto corner = [&](double cx, double cy, double from) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
        cairo_restore(cr);
    };
    // The arcs run clockwise on screen from the top right corner. cairo_arc joins each to the end
    // of the one before with a straight line, which forms the sides, and closing the path adds the
    // last one.
    cairo_new_sub_path(cr);
    corner(r - rx, t + ry, -M_PI / 2);
    corner(r - rx, b - ry, 0);
    corner(l + rx, b - ry, M_PI / 2);
    corner(l + rx, t + ry, M_PI);
    cairo_close_path(cr);
}

cairo_line_cap_t cairo_cap(cap_mode cap)
{
    switch (cap) {
    case B_ROUND_CAP:
        return CAIRO_LINE_CAP_ROUND;
    case B_SQUARE_CAP:
        return CAIRO_LINE_CAP_SQUARE;
    default:
        return CAIRO_LINE_CAP_BUTT;
    }
}

cairo_line_join_t cairo_join(join_mode join)
{
    switch (join) {
    case B_ROUND_JOIN:
        return CAIRO_LINE_JOIN_ROUND;
    case B_BEVEL_JOIN:
        return CAIRO_LINE_JOIN_BEVEL;
    default:
        return CAIRO_LINE_JOIN_MITER;
    }
}

} // namespace

// Looked up once, at first use, and kept for the life of the process, so a font installed later is
// not noticed until a restart.
const char* plain_family()
{
    static const char* family =
        family_installed("Liberation Sans") ? "Liberation Sans" : "DejaVu Sans";
    return family;
}

// Bresenham's line, stepping in whole pixels. From (0, 0) to (3, 1), dx = 3, dy = -1 and err
// starts at 2; the pixels set are (0, 0), (1, 0), (2, 1) and (3, 1).
bool render_thin_line(int32 x0, int32 y0, int32 x1, int32 y1, IRect limit, Mask* mask)
{
    IRect bounds = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    if (!prepare(bounds, limit, mask))
        return false;
    int32 dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int32 sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32 err = dx + dy;
    const IRect& box = mask->box;
    for (;;) {
        // The walk covers the whole line even where it leaves the mask, and pixels outside are
        // skipped one by one. Clipping the end points instead could change which pixels are
        // chosen.
        if (x0 >= box.left && x0 <= box.right && y0 >= box.top && y0 <= box.bottom)
            mask->Row(y0)[x0 - box.left] = 255;
        if (x0 == x1 && y0 == y1)
            break;
        int32 e2 = 2 * err;
        // `dy` is negative, so one error term serves both axes. Both tests use the `e2` taken
        // before either step, which allows a diagonal move in one round.
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    return true;
}

bool render_shape(const Shape& shape, IRect limit, Mask* mask)
{
    // Pens thinner than a pixel count as one pixel, since without antialiasing a thinner stroke
    // could slip between pixel centres.
    float pen = std::fmax(1.0f, shape.penSize);
    // Widens the bounds on each side for the pen: a pen of 1 gives 2 pixels, a pen of 3 gives 4.
    int32 grow = (int32)std::ceil(pen) + 1;
    IRect bounds;
    if (shape.kind == SHAPE_POLYGON || shape.kind == SHAPE_LINE) {
        if (shape.points.empty())
            return false;
        float l = shape.points[0].x, t = shape.points[0].y, r = l, b = t;
        for (const BPoint& p : shape.points) {
            l = std::fmin(l, p.x);
            t = std::fmin(t, p.y);
            r = std::fmax(r, p.x);
            b = std::fmax(b, p.y);
        }
        bounds = {(int32)std::floor(l) - grow, (int32)std::floor(t) - grow,
                  (int32)std::floor(r) + grow, (int32)std::floor(b) + grow};
    } else {
        if (shape.box.IsEmpty())
            return false;
        bounds = {shape.box.left - grow, shape.box.top - grow, shape.box.right + grow,
                  shape.box.bottom + grow};
    }
    if (!prepare(bounds, limit, mask))
        return false;

    MaskContext ctx(mask);
    cairo_t* cr = ctx.cr;
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, pen);
    cairo_set_line_cap(cr, cairo_cap(shape.cap));
    cairo_set_line_join(cr, cairo_join(shape.join));

    // Filled rectangle shapes span their pixels' squares; strokes run through
    // the centres of the outermost pixels.
    const IRect& bx = shape.box;
    // The box is inclusive, hence the + 1.0: columns 0 to 9 span 0 to 10 when filled, and 0.5 to
    // 9.5 once the stroke inset below is applied.
    double l = bx.left, t = bx.top, r = bx.right + 1.0, b = bx.bottom + 1.0;
    if (!shape.fill) {
        l += 0.5;
        t += 0.5;
        r -= 0.5;
        b -= 0.5;
    }
    switch (shape.kind) {
    case SHAPE_ELLIPSE:
        ellipse_path(cr, (l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2);
        break;
    case SHAPE_ROUND_RECT:
        round_rect_path(cr, l, t, r, b, shape.xRadius, shape.yRadius);
        break;
    case SHAPE_ARC: {
        double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
        if (rx <= 0 || ry <= 0)
            return false;
        // Angles count counter-clockwise from three o'clock, in degrees; y grows down.
        double a0 = -shape.startAngle * M_PI / 180.0;
        double a1 = -(shape.startAngle + shape.arcAngle) * M_PI / 180.0;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        // Starting at the centre turns a filled arc into a pie slice. A stroked arc has no such
        // point and stays an open curve.
        if (shape.fill)
            cairo_move_to(cr, 0, 0);
        if (shape.arcAngle >= 0)
            cairo_arc_negative(cr, 0, 0, 1, a0, a1);
        else
            cairo_arc(cr, 0, 0, 1, a0, a1);
        if (shape.fill)
            cairo_close_path(cr);
        cairo_restore(cr);
        break;
    }
    case SHAPE_POLYGON:
    case SHAPE_LINE:
        for (size_t i = 0; i < shape.points.size(); i++) {
            // Points name pixels, so half a pixel is added to run the path through their centres.
            double x = shape.points[i].x + 0.5, y = shape.points[i].y + 0.5;
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        // A line is left open so that its ends get the cap style. It needs `fill` to be false,
        // since only that branch strokes it with the pen.
        if (shape.kind == SHAPE_POLYGON)
            cairo_close_path(cr);
        break;
    }
    if (shape.fill) {
        if (shape.kind == SHAPE_POLYGON) {
            // A filled polygon includes its edges, as its outline would.
            cairo_fill_preserve(cr);
            // The edge is stroked one pixel wide whatever the pen size, so a filled polygon does
            // not grow with the pen.
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
    } else {
        cairo_stroke(cr);
    }
    return true;
}

bool render_text(const char* text, int32 length, const TextStyle& style, float x, float y,
                 IRect limit, Mask* mask)
{
    if (!text || length <= 0)
        return false;
    // cairo refuses bytes that are not UTF-8 for good: the context draws no
    // more text after them.
    std::string s = utf8_displayable(text, strnlen(text, length));
    if (s.empty())
        return false;
    float ascent, descent, leading;
    text_height(style, &ascent, &descent, &leading);
    float width = text_width(s.c_str(), (int32)s.size(), style);
    // Leaves room for glyphs that reach beyond their advance or the font's ascent and descent;
    // size 12 gives 5 pixels.
    int32 margin = (int32)std::ceil(style.size / 4) + 2;
    IRect bounds = {(int32)std::floor(x) - margin, (int32)std::floor(y - ascent) - margin,
                    (int32)std::ceil(x + width) + margin, (int32)std::ceil(y + descent) + margin};
    if (!prepare(bounds, limit, mask))
        return false;
    // Antialiasing stays at cairo's default here, unlike in render_shape, so edge pixels can hold
    // values between 0 and 255.
    MaskContext ctx(mask);
    set_font(ctx.cr, style);
    cairo_move_to(ctx.cr, x, y);
    cairo_show_text(ctx.cr, s.c_str());
    return true;
}

float text_width(const char* text, int32 length, const TextStyle& style)
{
    if (!text || length <= 0)
        return 0;
    std::string s = utf8_displayable(text, strnlen(text, length));
    Measurer& m = measurer();
    std::lock_guard<std::mutex> guard(m.lock);
    set_font(m.cr, style);
    cairo_text_extents_t extents;
    cairo_text_extents(m.cr, s.c_str(), &extents);
    // The advance, unlike the width of the ink, counts trailing spaces and tells where following
    // text would start.
    return (float)extents.x_advance;
}

void text_height(const TextStyle& style, float* ascent, float* descent, float* leading)
{
    Measurer& m = measurer();
    std::lock_guard<std::mutex> guard(m.lock);
    for (const Measurer::Height& h : m.heights)
        if (h.style.size == style.size && h.style.bold == style.bold &&
            h.style.fixed == style.fixed) {
            *ascent = h.ascent;
            *descent = h.descent;
            *leading = h.leading;
            return;
        }
    // The context is shared, so it may still hold the font of an earlier call.
    set_font(m.cr, style);
    cairo_font_extents_t extents;
    cairo_font_extents(m.cr, &extents);
    *ascent = (float)extents.ascent;
    *descent = (float)extents.descent;
    *leading = (float)std::fmax(0.0, extents.height - extents.ascent - extents.descent);
    // Entries are not evicted; once 64 styles are stored, further ones are measured on each call.
    if (m.heights.size() < 64)
        m.heights.push_back({style, *ascent, *descent, *leading});
}

} // namespace kit_private
