#pragma once
// The shared look of the kit's controls: colours, bevels, focus marks, labels.

#include "GraphicsDefs.h"
#include "Rect.h"

class BView;

namespace kit_private
{

// a + (b - a) * amount, per channel.
rgb_color mix_color(rgb_color a, rgb_color b, float amount);
// Below 1 darkens towards black, above 1 lightens towards white.
rgb_color tint_color_by(rgb_color color, float amount);

rgb_color panel_color();
rgb_color text_color(bool enabled);
rgb_color focus_color();
rgb_color shadow_color();
rgb_color light_color();

// Raised (or sunken when pressed) frame with a face; returns the face.
BRect draw_bevel(BView* view, BRect frame, rgb_color face, bool pressed);
// A sunken well (check box, text box, list frame).
void draw_sunken_frame(BView* view, BRect frame);
// The box of a check box or the dot of a radio button: a square of the
// label's height at most 12, at the left, centred vertically.
BRect mark_frame(const BView* view);
// The inside of that mark, as the control's state shows it.
rgb_color mark_well_color(bool enabled, bool pressed);
// One-pixel outline in the keyboard-navigation colour.
void draw_focus_frame(BView* view, BRect frame);
// An underline in the keyboard-navigation colour under a label.
void draw_focus_underline(BView* view, float left, float right, float baseline);

// The baseline that centres one line of the view's font in frame.
float centered_baseline(const BView* view, BRect frame);
// Height of one line of the view's font (ascent + descent + leading).
float line_height(const BView* view);
// Draws text in the label colour, faded when disabled.
void draw_label(BView* view, const char* text, float x, float baseline, bool enabled);

} // namespace kit_private

namespace kit_private
{

rgb_color list_background_color();
rgb_color list_selection_color();

} // namespace kit_private
