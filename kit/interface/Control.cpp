/*
 * Gives a view a label, an integer value and an enabled state, and sends a message when the user
 * operates it. A mouse press is followed through MouseDown, MouseMoved and MouseUp; a release
 * inside the bounds, like a Space or Enter key, ends in KeyActivate, which flips the value and
 * then invokes. Scripting messages come in another way: ResolveSpecifier claims the properties of
 * the table below, and MessageReceived answers them and sends its own error replies.
 */
#include "Control.h"

#include "AppDefs.h"
#include "InterfaceDefs.h"
#include "Looper.h"
#include "PropertyInfo.h"
#include "Window.h"
#include "ScriptReplies.h"

using namespace kit_private;

namespace
{

// Stored as extra_data in the table below, so MessageReceived can tell the properties apart
// without comparing names.
enum { kValue = 1, kLabel, kEnabled };

// FindMatch returns an index into this table and MessageReceived reads the entry at that index, so
// both must use the same array. The empty last entry marks its end.
const property_info kControlProperties[] = {
    {"Value",
     {B_GET_PROPERTY, B_SET_PROPERTY},
     {},
     "int32: the value; setting it acts as the user's hand would and sends the control's message",
     kValue,
     {B_INT32_TYPE}},
    {"Label", {B_GET_PROPERTY, B_SET_PROPERTY}, {}, "string: the label", kLabel, {B_STRING_TYPE}},
    {"Enabled",
     {B_GET_PROPERTY, B_SET_PROPERTY},
     {},
     "bool: whether the user may operate the control",
     kEnabled,
     {B_BOOL_TYPE}},
    {},
};

} // namespace

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
                   uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), BInvoker(message, nullptr),
      fLabel(label ? label : ""), fValue(B_CONTROL_OFF), fEnabled(true)
{
}

BControl::~BControl() = default;

void BControl::AttachedToWindow()
{
    // Taking over the parent's background lets the control blend into it. Without a parent the
    // colours stay as they were.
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
    // Only a single byte counts as an activating key, so a longer key sequence that starts with a
    // space goes on to BView, as do keys for a disabled or non-navigable control.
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
    // The press only starts the tracking; the value changes in MouseUp, so the user can still back
    // out by releasing outside.
    fTracking = true;
    fInside = Bounds().Contains(where);
    // Asks for pointer events beyond the bounds until the button is released; without it a release
    // outside could go unseen and leave fTracking set.
    SetMouseEventMask(B_POINTER_EVENTS);
    Invalidate();
}

void BControl::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (!fTracking)
        return;
    const bool inside = Bounds().Contains(where);
    // Redraws only when the pointer crosses the edge, not on each movement.
    if (inside != fInside) {
        fInside = inside;
        Invalidate();
    }
}

void BControl::MouseUp(BPoint where)
{
    if (!fTracking)
        return;
    // Cleared before KeyActivate, so code that runs because of the invocation no longer finds a
    // press in progress.
    fTracking = false;
    Invalidate();
    if (Bounds().Contains(where))
        KeyActivate();
}

// Treats the value as a switch: B_CONTROL_OFF becomes B_CONTROL_ON and whatever else becomes
// B_CONTROL_OFF. The value is set first so that the message goes out with the new state in place.
void BControl::KeyActivate()
{
    SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
    Invoke();
}

void BControl::SetLabel(const char* label)
{
    // The text is copied before fLabel is touched, so passing the pointer that Label() returned is
    // harmless. Null counts as an empty label.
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

// Stores the value without asking for a redraw; the view shows it when something else invalidates
// it.
void BControl::SetValueNoUpdate(int32 value)
{
    fValue = value;
}

void BControl::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    // Set before the focus is given up, so that a redraw or IsFocusMarked already sees the new
    // state.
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

// Sends the given message, or the control's own when it is null; with neither it returns
// B_BAD_VALUE.
status_t BControl::Invoke(BMessage* message)
{
    BMessage* model = message ? message : Message();
    if (model == nullptr)
        return B_BAD_VALUE;
    // Works on a copy, because fields added to the model itself would pile up with each
    // invocation.
    BMessage copy(*model);
    copy.AddInt64("when", system_time());
    copy.AddPointer("source", this);
    // With no target set, the window the control is in receives the message; a control outside a
    // window has nowhere to send it.
    if (Target() == nullptr && !Messenger().IsValid()) {
        BWindow* window = Window();
        if (window == nullptr)
            return B_BAD_HANDLER;
        return window->PostMessage(&copy);
    }
    return BInvoker::Invoke(&copy);
}

// Invokes even when the value was already the same, unlike SetValue, which then does nothing.
void BControl::SetValueAsUser(int32 value)
{
    SetValue(value);
    Invoke();
}

// On false the error reply has already been sent, so the caller must return without replying
// again.
bool BControl::MayScriptValue(BMessage* request)
{
    if (IsEnabled())
        return true;
    reply_script_error(request, B_NOT_ALLOWED,
                       script_handler_name(this) + " is disabled: no one may change it");
    return false;
}

BHandler* BControl::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
                                     int32 form, const char* property)
{
    if (BPropertyInfo(kControlProperties).FindMatch(message, index, form, property) >= 0)
        return this;
    return BView::ResolveSpecifier(message, index, specifier, form, property);
}

status_t BControl::GetSupportedSuites(BMessage* data)
{
    if (data == nullptr)
        return B_BAD_VALUE;
    // The control's own suite is added first, then those of BView; a failure here ends the call
    // before BView is asked.
    status_t status = BPropertyInfo(kControlProperties).AddSuite(data, "suite/x-vnd.kit-control");
    return status == B_OK ? BView::GetSupportedSuites(data) : status;
}

void BControl::MessageReceived(BMessage* message)
{
    int32 form = 0;
    const char* property = nullptr;
    // Stays -1 both for a message without a current property and for a property that is not in the
    // table; BView gets either kind.
    int32 match = -1;
    if (current_property(message, &form, &property))
        match = BPropertyInfo(kControlProperties).FindMatch(message, 0, form, property);
    if (match < 0) {
        BView::MessageReceived(message);
        return;
    }
    const uint32 which = kControlProperties[match].extra_data;
    // The table admits just get and set, so whatever passes this branch is a set.
    if (message->what == B_GET_PROPERTY) {
        BMessage reply;
        if (which == kValue)
            reply.AddInt32("result", Value());
        else if (which == kLabel)
            reply.AddString("result", Label());
        else
            reply.AddBool("result", IsEnabled());
        reply_script(message, &reply);
        return;
    }
    status_t status = B_OK;
    if (which == kValue) {
        int32 value = 0;
        status = find_script_int32(message, &value);
        if (status != B_OK) {
            reply_bad_data(message, status, property, this, "a number");
            return;
        }
        // Only the value is guarded. Label and Enabled may be set on a disabled control, or a
        // script could not enable it again.
        if (!MayScriptValue(message))
            return;
        SetValueAsUser(value);
    } else if (which == kLabel) {
        const char* label = nullptr;
        status = find_script_string(message, &label);
        if (status != B_OK) {
            reply_bad_data(message, status, property, this, "a string");
            return;
        }
        SetLabel(label);
    } else {
        bool enabled = false;
        status = find_script_bool(message, &enabled);
        if (status != B_OK) {
            reply_bad_data(message, status, property, this, "a bool");
            return;
        }
        SetEnabled(enabled);
    }
    reply_script_done(message);
}
