#pragma once
// A view with a label, a value and a message it sends when the user operates it.

#include <string>

#include "Invoker.h"
#include "View.h"

enum {
    B_CONTROL_OFF = 0,
    B_CONTROL_ON = 1,
};

class BControl : public BView, public BInvoker
{
public:
    BControl(BRect frame, const char* name, const char* label, BMessage* message,
             uint32 resizingMode, uint32 flags);
    ~BControl() override;

    void AttachedToWindow() override;
    void MakeFocus(bool focused = true) override;
    // Space and Enter operate a focused control.
    void KeyDown(const char* bytes, int32 numBytes) override;
    // A press is tracked until the release; released inside, the control
    // acts as Space would (KeyActivate).
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;

    virtual void SetLabel(const char* label);
    const char* Label() const;

    virtual void SetValue(int32 value);
    int32 Value() const;

    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;

    // Sends a copy of message (or of the model message) with "when" and
    // "source" added. Without a target the control's window receives it.
    status_t Invoke(BMessage* message = nullptr) override;

    // Scripting: "Value" (int32), "Label" (string) and "Enabled" (bool) to get
    // and set. Setting "Value" acts as the user's hand would, through
    // SetValueAsUser, and is refused while the control is disabled.
    void MessageReceived(BMessage* message) override;
    BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 form,
                               const char* property) override;
    status_t GetSupportedSuites(BMessage* data) override;

protected:
    // Sets the value as a user's change does and sends what that sends: by
    // default the value changes and the control invokes.
    virtual void SetValueAsUser(int32 value);
    // Whether a scripted change of the value may go ahead; a disabled
    // control answers the request with the reason and refuses.
    bool MayScriptValue(BMessage* request);
    // What Space and Enter do; the default toggles the value and invokes.
    virtual void KeyActivate();
    // Sets the value without redrawing or any side effect.
    void SetValueNoUpdate(int32 value);
    bool IsFocusMarked() const;
    // A press is under way and the pointer is over the control: draw it pressed.
    bool IsPressedInside() const { return fTracking && fInside; }

private:
    std::string fLabel;
    int32 fValue;
    bool fEnabled;
    bool fTracking = false;
    bool fInside = false;
};
