#pragma once
// A button drawn with pictures: one per state (on, off) and enabled state.

#include "Control.h"
#include "Picture.h"

enum {
    B_ONE_STATE_BUTTON,
    B_TWO_STATE_BUTTON,
};

class BPictureButton : public BControl
{
public:
    // The button copies the pictures it is given.
    BPictureButton(BRect frame, const char* name, BPicture* off, BPicture* on, BMessage* message,
                   uint32 behavior = B_ONE_STATE_BUTTON,
                   uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                   uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BPictureButton() override;

    void Draw(BRect updateRect) override;

    virtual void SetEnabledOn(BPicture* on);
    virtual void SetEnabledOff(BPicture* off);
    virtual void SetDisabledOn(BPicture* on);
    virtual void SetDisabledOff(BPicture* off);
    BPicture* EnabledOn() const;
    BPicture* EnabledOff() const;
    BPicture* DisabledOn() const;
    BPicture* DisabledOff() const;

    virtual void SetBehavior(uint32 behavior);
    uint32 Behavior() const;

protected:
    void KeyActivate() override;
    // A one-state button is clicked by any value but B_CONTROL_OFF.
    void SetValueAsUser(int32 value) override;

private:
    void Release();
    void Replace(BPicture*& slot, BPicture* picture);

    BPicture* fEnabledOff;
    BPicture* fEnabledOn;
    BPicture* fDisabledOff;
    BPicture* fDisabledOn;
    uint32 fBehavior;
};
