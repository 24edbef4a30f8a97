/*
 * Computes the controls' shades from the system's panel, text, navigation and list colours, and
 * draws frames, marks and labels with them. Shades come from tint_color_by and mix_color at each
 * call, so a changed system colour shows at the next drawing. The drawing functions set the view's
 * high colour and leave it set, so a caller picks its own colour again before drawing more.
 */
#include "private/ControlLook.h"

#include <algorithm>
#include <cmath>

#include "InterfaceDefs.h"
#include "View.h"

namespace kit_private
{

rgb_color mix_color(rgb_color a, rgb_color b, float amount)
{
    // The blend runs in float so that a channel that falls does not wrap round in uint8. Adding
    // 0.5 rounds to the nearest value, and the clamp holds amounts outside 0 to 1 within a byte:
    // 200 towards 100 at 0.25 gives 175.
    auto channel = [amount](uint8 x, uint8 y) {
        float v = x + (float(y) - float(x)) * amount;
        return uint8(std::clamp(v + 0.5f, 0.0f, 255.0f));
    };
    return {channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue),
            channel(a.alpha, b.alpha)};
}

rgb_color tint_color_by(rgb_color color, float amount)
{
    // The distance from 1 is the share of black or white mixed in: 0.8 takes 20% black, 1.6 takes
    // 60% white, so a channel of 100 becomes 80 or 193. The target has the colour's own alpha,
    // which therefore stays as it is.
    if (amount < 1.0f)
        return mix_color(color, make_color(0, 0, 0, color.alpha), 1.0f - amount);
    return mix_color(color, make_color(255, 255, 255, color.alpha), amount - 1.0f);
}

rgb_color panel_color()
{
    return ui_color(B_PANEL_BACKGROUND_COLOR);
}

rgb_color text_color(bool enabled)
{
    rgb_color text = ui_color(B_PANEL_TEXT_COLOR);
    return enabled ? text : mix_color(text, panel_color(), 0.6f);
}

rgb_color focus_color()
{
    return ui_color(B_KEYBOARD_NAVIGATION_COLOR);
}
rgb_color shadow_color()
{
    return tint_color_by(panel_color(), 0.55f);
}
rgb_color light_color()
{
    return make_color(255, 255, 255);
}

BRect draw_bevel(BView* view, BRect frame, rgb_color face, bool pressed)
{
    rgb_color outer = tint_color_by(panel_color(), 0.45f);
    // Pressing swaps the two edges: the top and left get darker than the face and the bottom and
    // right lighter, which makes the button look sunk.
    rgb_color light = pressed ? tint_color_by(face, 0.8f) : tint_color_by(face, 1.6f);
    rgb_color dark = pressed ? tint_color_by(face, 1.2f) : tint_color_by(face, 0.75f);
    view->SetHighColor(outer);
    view->StrokeRect(frame);
    BRect inner = frame.InsetByCopy(1, 1);
    view->SetHighColor(light);
    view->StrokeLine(inner.LeftBottom(), inner.LeftTop());
    view->StrokeLine(inner.LeftTop(), inner.RightTop());
    view->SetHighColor(dark);
    view->StrokeLine(inner.RightTop(), inner.RightBottom());
    view->StrokeLine(inner.RightBottom(), inner.LeftBottom());
    // The face starts two pixels inside the frame, past the outer line and the bevel line.
    inner.InsetBy(1, 1);
    view->SetHighColor(pressed ? tint_color_by(face, 0.85f) : face);
    view->FillRect(inner);
    return inner;
}

BRect mark_frame(const BView* view)
{
    BRect bounds = view->Bounds();
    float size = std::min(12.0f, bounds.Height());
    // Flooring keeps the mark on whole pixels when the spare height is odd: a height of 21 leaves
    // 9 over, and 4.5 becomes 4.
    float top = std::floor(bounds.top + (bounds.Height() - size) / 2);
    return BRect(bounds.left + 1, top, bounds.left + 1 + size, top + size);
}

rgb_color mark_well_color(bool enabled, bool pressed)
{
    if (!enabled)
        return tint_color_by(panel_color(), 1.1f);
    return pressed ? tint_color_by(panel_color(), 0.85f) : light_color();
}

void draw_sunken_frame(BView* view, BRect frame)
{
    view->SetHighColor(shadow_color());
    view->StrokeLine(frame.LeftBottom(), frame.LeftTop());
    view->StrokeLine(frame.LeftTop(), frame.RightTop());
    view->SetHighColor(light_color());
    view->StrokeLine(frame.RightTop(), frame.RightBottom());
    view->StrokeLine(frame.RightBottom(), frame.LeftBottom());
}

void draw_focus_frame(BView* view, BRect frame)
{
    view->SetHighColor(focus_color());
    view->StrokeRect(frame);
}

void draw_focus_underline(BView* view, float left, float right, float baseline)
{
    view->SetHighColor(focus_color());
    view->StrokeLine(BPoint(left, baseline + 2), BPoint(right, baseline + 2));
}

float line_height(const BView* view)
{
    font_height fh;
    view->GetFontHeight(&fh);
    return std::ceil(fh.ascent + fh.descent + fh.leading);
}

float centered_baseline(const BView* view, BRect frame)
{
    font_height fh;
    view->GetFontHeight(&fh);
    float textHeight = fh.ascent + fh.descent;
    // Both edge rows of a rectangle are drawn, so its pixel height is Height() + 1. A frame from 0
    // to 19 with ascent 10 and descent 3 has 7 spare pixels: 3.5 + 10, floored, puts the baseline
    // at 13.
    return std::floor(frame.top + (frame.Height() + 1 - textHeight) / 2 + fh.ascent);
}

void draw_label(BView* view, const char* text, float x, float baseline, bool enabled)
{
    if (text == nullptr || *text == '\0')
        return;
    view->SetHighColor(text_color(enabled));
    view->DrawString(text, BPoint(x, baseline));
}

} // namespace kit_private

namespace kit_private
{

rgb_color list_background_color()
{
    return ui_color(B_LIST_BACKGROUND_COLOR);
}
rgb_color list_selection_color()
{
    return ui_color(B_LIST_SELECTED_BACKGROUND_COLOR);
}

} // namespace kit_private
