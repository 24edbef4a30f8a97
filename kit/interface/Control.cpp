#include "Control.h"

#include "InterfaceDefs.h"
#include "Looper.h"
#include "Window.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
                   uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), BInvoker(message, nullptr),
      fLabel(label ? label : ""), fValue(B_CONTROL_OFF), fEnabled(true)
{
}

BControl::~BControl() = default;

void BControl::AttachedToWindow()
{
    if (Parent() != nullptr) {
        SetViewColor(Parent()->ViewColor());
        SetLowColor(Parent()->ViewColor());
    }
    BView::AttachedToWindow();
}

void BControl::MakeFocus(bool focused)
{
    // The window unfocuses the old view after it moved the focus, so the
    // focus may already be elsewhere: redraw in any case.
    BView::MakeFocus(focused);
    Invalidate();
}

void BControl::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && IsEnabled() &&
        (Flags() & B_NAVIGABLE) != 0) {
        KeyActivate();
        return;
    }
    BView::KeyDown(bytes, numBytes);
}

void BControl::MouseDown(BPoint where)
{
    if (!IsEnabled())
        return;
    fTracking = true;
    fInside = Bounds().Contains(where);
    SetMouseEventMask(B_POINTER_EVENTS);
    Invalidate();
}

void BControl::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (!fTracking)
        return;
    const bool inside = Bounds().Contains(where);
    if (inside != fInside) {
        fInside = inside;
        Invalidate();
    }
}

void BControl::MouseUp(BPoint where)
{
    if (!fTracking)
        return;
    fTracking = false;
    Invalidate();
    if (Bounds().Contains(where))
        KeyActivate();
}

void BControl::KeyActivate()
{
    SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
    Invoke();
}

void BControl::SetLabel(const char* label)
{
    std::string text = label ? label : "";
    if (text == fLabel)
        return;
    fLabel = text;
    Invalidate();
}

const char* BControl::Label() const
{
    return fLabel.c_str();
}

void BControl::SetValue(int32 value)
{
    if (value == fValue)
        return;
    fValue = value;
    Invalidate();
}

int32 BControl::Value() const
{
    return fValue;
}

void BControl::SetValueNoUpdate(int32 value)
{
    fValue = value;
}

void BControl::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    if (!enabled && IsFocus())
        MakeFocus(false);
    Invalidate();
}

bool BControl::IsEnabled() const
{
    return fEnabled;
}

bool BControl::IsFocusMarked() const
{
    return IsFocus() && fEnabled;
}

status_t BControl::Invoke(BMessage* message)
{
    BMessage* model = message ? message : Message();
    if (model == nullptr)
        return B_BAD_VALUE;
    BMessage copy(*model);
    copy.AddInt64("when", system_time());
    copy.AddPointer("source", this);
    if (Target() == nullptr && !Messenger().IsValid()) {
        BWindow* window = Window();
        if (window == nullptr)
            return B_BAD_HANDLER;
        return window->PostMessage(&copy);
    }
    return BInvoker::Invoke(&copy);
}
