#pragma once
// One choice of several: the radio buttons that share a parent form a group,
// and turning one on turns the others off.

#include "Control.h"

class BRadioButton : public BControl
{
public:
    BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
                 uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                 uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BRadioButton() override;

    void Draw(BRect updateRect) override;
    void GetPreferredSize(float* width, float* height) override;

    void SetValue(int32 value) override;

protected:
    // Space and Enter choose the button; they never turn it off.
    void KeyActivate() override;

private:
};
