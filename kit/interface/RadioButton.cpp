/*
 * Draws a round mark with a label and keeps at most one radio button on among the children of a
 * parent. Turning one on through SetValue, whether by key or by code, switches its siblings off.
 */
#include "RadioButton.h"

#include <cmath>

#include "InterfaceDefs.h"
#include "private/ControlLook.h"

using namespace kit_private;

BRadioButton::BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
                           uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BRadioButton::~BRadioButton() = default;

void BRadioButton::Draw(BRect)
{
    BRect dot = mark_frame(this);
    bool enabled = IsEnabled();
    bool pressed = IsPressedInside();
    SetHighColor(mark_well_color(enabled, pressed));
    FillEllipse(dot);
    SetHighColor(tint_color_by(panel_color(), enabled ? 0.45f : 0.75f));
    StrokeEllipse(dot);
    if (Value() == B_CONTROL_ON) {
        SetHighColor(enabled ? make_color(0, 0, 0) : text_color(false));
        FillEllipse(dot.InsetByCopy(3.5f, 3.5f));
    }
    float x = dot.right + 5;
    float baseline = centered_baseline(this, Bounds());
    SetLowColor(ViewColor());
    draw_label(this, Label(), x, baseline, enabled);
    if (IsFocusMarked())
        draw_focus_underline(this, x, x + StringWidth(Label()), baseline);
}

void BRadioButton::SetValue(int32 value)
{
    // Any non-zero value is stored as on, so the comparison below works on normalized values.
    if (value != B_CONTROL_OFF)
        value = B_CONTROL_ON;
    if (value == Value())
        return;
    // Storing the value comes before the siblings are visited. Switching them off calls SetValue
    // again, which returns at the next check, so the recursion is one level deep.
    BControl::SetValue(value);
    if (value != B_CONTROL_ON || Parent() == nullptr)
        return;
    // Only direct children of the same parent form a group; separate groups need separate parents.
    for (BView* sibling = Parent()->ChildAt(0); sibling != nullptr;
         sibling = sibling->NextSibling()) {
        auto* radio = dynamic_cast<BRadioButton*>(sibling);
        if (radio != nullptr && radio != this && radio->Value() != B_CONTROL_OFF)
            radio->SetValue(B_CONTROL_OFF);
    }
}

void BRadioButton::KeyActivate()
{
    // Activating a button that is already on leaves it on but still invokes.
    SetValue(B_CONTROL_ON);
    Invoke();
}

void BRadioButton::GetPreferredSize(float* width, float* height)
{
    if (width)
        *width = std::ceil(StringWidth(Label())) + 20;
    if (height)
        *height = std::max(line_height(this), 12.0f) + 2;
}
