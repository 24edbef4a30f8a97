#pragma once
// A box with a check mark and a label; a click toggles the value.

#include "Control.h"

class BCheckBox : public BControl
{
public:
    BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
              uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BCheckBox() override;

    void Draw(BRect updateRect) override;
    void GetPreferredSize(float* width, float* height) override;

private:
};
