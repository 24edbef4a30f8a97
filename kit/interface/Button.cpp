/*
 * Draws a push button and invokes its message on a completed click or a key. The control's value
 * serves as the pressed look: MouseDown sets it, MouseMoved follows the pointer in and out, and
 * MouseUp clears it and invokes only if released inside. fTracking ties these three together, so
 * moves and releases without a press on the enabled button do nothing.
 */
#include "Button.h"

#include <cmath>

#include "InterfaceDefs.h"
#include "Window.h"
#include "private/ControlLook.h"

using namespace kit_private;

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
                 uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags), fTracking(false), fDefault(false)
{
}

BButton::~BButton() = default;

void BButton::Draw(BRect)
{
    BRect bounds = Bounds();
    bool pressed = Value() == B_CONTROL_ON;
    BRect frame = bounds;
    if (fDefault) {
        SetHighColor(tint_color_by(panel_color(), 0.6f));
        // The default button's extra ring takes one pixel from each side of the face.
        StrokeRect(frame);
        frame.InsetBy(1, 1);
    }
    rgb_color face = IsEnabled() ? tint_color_by(panel_color(), 1.15f) : panel_color();
    BRect inner = draw_bevel(this, frame, face, pressed);
    if (IsFocusMarked())
        draw_focus_frame(this, inner.InsetByCopy(1, 1));
    SetLowColor(pressed ? tint_color_by(face, 0.85f) : face);
    float width = StringWidth(Label());
    // The 1 turns the edge distance into a pixel count: a label 30 wide in columns 0 to 74 starts
    // at 22.
    float x = std::floor(bounds.left + (bounds.Width() + 1 - width) / 2);
    draw_label(this, Label(), x, centered_baseline(this, bounds), IsEnabled());
}

void BButton::MouseDown(BPoint)
{
    if (!IsEnabled())
        return;
    fTracking = true;
    // Keeps pointer events coming while the mouse is outside the button, until it is released.
    SetMouseEventMask(B_POINTER_EVENTS);
    SetValue(B_CONTROL_ON);
}

void BButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (!fTracking)
        return;
    SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
}

void BButton::MouseUp(BPoint where)
{
    if (!fTracking)
        return;
    fTracking = false;
    // The button is drawn as released before its action starts.
    SetValue(B_CONTROL_OFF);
    if (Bounds().Contains(where))
        Invoke();
}

void BButton::KeyActivate()
{
    SetValue(B_CONTROL_OFF);
    Invoke();
}

void BButton::SetValueAsUser(int32 value)
{
    // Setting a button on counts as pressing it; setting it off does nothing.
    if (value != B_CONTROL_OFF)
        KeyActivate();
}

void BButton::MakeDefault(bool isDefault)
{
    if (isDefault == fDefault)
        return;
    fDefault = isDefault;
    Invalidate();
}

bool BButton::IsDefault() const
{
    return fDefault;
}

void BButton::GetPreferredSize(float* width, float* height)
{
    // Leaves 20 pixels beside the label, and at least 60 in all.
    float w = std::ceil(StringWidth(Label())) + 20;
    if (w < 60)
        w = 60;
    if (width)
        *width = w;
    if (height)
        *height = line_height(this) + 10;
}
