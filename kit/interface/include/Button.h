#pragma once
// A push button that invokes when released inside it.

#include "Control.h"

class BButton : public BControl
{
public:
    BButton(BRect frame, const char* name, const char* label, BMessage* message,
            uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
            uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BButton() override;

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;

    // Drawn with a heavier frame; an alert presses its default button on Enter.
    virtual void MakeDefault(bool isDefault);
    bool IsDefault() const;

    void GetPreferredSize(float* width, float* height) override;

protected:
    void KeyActivate() override;
    // Any value but B_CONTROL_OFF is a click.
    void SetValueAsUser(int32 value) override;

private:
    bool fTracking;
    bool fDefault;
};
