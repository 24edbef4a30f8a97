/*
 * A button whose whole face is a picture, chosen by its enabled state and by whether it is on. It
 * owns private copies of up to four pictures, and the setters go through Replace, which swaps a
 * copy and repaints. In two-state mode the control's value picks the picture; in one-state mode
 * only the current press does, and activation just invokes.
 */
#include "PictureButton.h"

#include "InterfaceDefs.h"
#include "private/ControlLook.h"

using namespace kit_private;

BPictureButton::BPictureButton(BRect frame, const char* name, BPicture* off, BPicture* on,
                               BMessage* message, uint32 behavior, uint32 resizingMode,
                               uint32 flags)
    : BControl(frame, name, nullptr, message, resizingMode, flags),
      fEnabledOff(off ? new BPicture(*off) : nullptr), fEnabledOn(on ? new BPicture(*on) : nullptr),
      fDisabledOff(nullptr), fDisabledOn(nullptr), fBehavior(behavior)
{
}

BPictureButton::~BPictureButton()
{
    Release();
}

// Clearing the pointers after deletion makes a second call harmless.
void BPictureButton::Release()
{
    delete fEnabledOff;
    delete fEnabledOn;
    delete fDisabledOff;
    delete fDisabledOn;
    fEnabledOff = fEnabledOn = fDisabledOff = fDisabledOn = nullptr;
}

// The slot is passed by reference so that one routine serves all four. The caller keeps ownership
// of its picture, and null empties the slot.
void BPictureButton::Replace(BPicture*& slot, BPicture* picture)
{
    delete slot;
    slot = picture ? new BPicture(*picture) : nullptr;
    Invalidate();
}

void BPictureButton::Draw(BRect)
{
    // A one-state button shows its on picture only while pressed.
    bool on = Value() == B_CONTROL_ON;
    if (fBehavior == B_ONE_STATE_BUTTON)
        on = IsPressedInside();
    BPicture* picture;
    if (IsEnabled())
        picture = on ? fEnabledOn : fEnabledOff;
    else
        picture = on ? fDisabledOn : fDisabledOff;
    bool fade = false;
    // Without a picture for the disabled state, the enabled one is drawn and then blended with the
    // panel colour to look faded.
    if (picture == nullptr && !IsEnabled()) {
        picture = on ? fEnabledOn : fEnabledOff;
        fade = true;
    }
    if (picture != nullptr)
        DrawPicture(picture, BPoint(0, 0));
    if (fade) {
        PushState();
        SetDrawingMode(B_OP_BLEND);
        SetHighColor(panel_color());
        FillRect(Bounds());
        PopState();
    }
    if (IsFocusMarked())
        draw_focus_frame(this, Bounds());
}

void BPictureButton::KeyActivate()
{
    // The value is toggled before Invoke, so the state is already new when the message goes out.
    if (fBehavior == B_TWO_STATE_BUTTON)
        SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
    Invoke();
}

// A one-state button keeps no value: a non-zero value counts as a click, and zero does nothing.
void BPictureButton::SetValueAsUser(int32 value)
{
    if (fBehavior == B_TWO_STATE_BUTTON)
        BControl::SetValueAsUser(value);
    else if (value != B_CONTROL_OFF)
        Invoke();
}

void BPictureButton::SetEnabledOn(BPicture* on)
{
    Replace(fEnabledOn, on);
}
void BPictureButton::SetEnabledOff(BPicture* off)
{
    Replace(fEnabledOff, off);
}
void BPictureButton::SetDisabledOn(BPicture* on)
{
    Replace(fDisabledOn, on);
}
void BPictureButton::SetDisabledOff(BPicture* off)
{
    Replace(fDisabledOff, off);
}
BPicture* BPictureButton::EnabledOn() const
{
    return fEnabledOn;
}
BPicture* BPictureButton::EnabledOff() const
{
    return fEnabledOff;
}
BPicture* BPictureButton::DisabledOn() const
{
    return fDisabledOn;
}
BPicture* BPictureButton::DisabledOff() const
{
    return fDisabledOff;
}

void BPictureButton::SetBehavior(uint32 behavior)
{
    fBehavior = behavior;
    Invalidate();
}

uint32 BPictureButton::Behavior() const
{
    return fBehavior;
}
