/*
 * Draws a check box as a sunken square with its label to the right, and a cross in it while the
 * value is B_CONTROL_ON. Draw reads the enabled, pressed and focus state afresh, and the label's
 * position follows from the square's right edge.
 */
#include "CheckBox.h"

#include <cmath>

#include "InterfaceDefs.h"
#include "private/ControlLook.h"

using namespace kit_private;

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
                     uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BCheckBox::~BCheckBox() = default;

void BCheckBox::Draw(BRect)
{
    BRect box = mark_frame(this);
    bool enabled = IsEnabled();
    bool pressed = IsPressedInside();
    SetHighColor(mark_well_color(enabled, pressed));
    FillRect(box);
    draw_sunken_frame(this, box);
    SetHighColor(tint_color_by(panel_color(), enabled ? 0.45f : 0.75f));
    StrokeRect(box.InsetByCopy(1, 1));
    if (Value() == B_CONTROL_ON) {
        BRect mark = box.InsetByCopy(3, 3);
        SetHighColor(enabled ? make_color(0, 0, 0) : text_color(false));
        // The thicker pen is only for the cross and is set back to 1 afterwards.
        SetPenSize(2);
        StrokeLine(mark.LeftTop(), mark.RightBottom());
        StrokeLine(mark.LeftBottom(), mark.RightTop());
        SetPenSize(1);
    }
    float x = box.right + 5;
    float baseline = centered_baseline(this, Bounds());
    SetLowColor(ViewColor());
    draw_label(this, Label(), x, baseline, enabled);
    // Focus is shown by a line as long as the label, not around the square.
    if (IsFocusMarked())
        draw_focus_underline(this, x, x + StringWidth(Label()), baseline);
}

void BCheckBox::GetPreferredSize(float* width, float* height)
{
    // Small fonts still get a height of 14.
    float h = std::max(line_height(this), 12.0f) + 2;
    if (width)
        *width = std::ceil(StringWidth(Label())) + 20;
    if (height)
        *height = h;
}
