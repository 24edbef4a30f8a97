#pragma once
// A bar that scrolls a target view over its contents.

#include "View.h"

#define B_V_SCROLL_BAR_WIDTH 14.0f
#define B_H_SCROLL_BAR_HEIGHT 14.0f

class BScrollBar : public BView
{
public:
    BScrollBar(BRect frame, const char* name, BView* target, float minValue, float maxValue,
               orientation direction);
    ~BScrollBar() override;

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;

    // Hook: the value changed; the default scrolls the target.
    virtual void ValueChanged(float newValue);

    void SetValue(float value);
    float Value() const;
    // Part of the whole that the target shows, 0..1; sizes the knob.
    void SetProportion(float proportion);
    float Proportion() const;
    void SetRange(float minValue, float maxValue);
    void GetRange(float* minValue, float* maxValue) const;
    void SetSteps(float smallStep, float largeStep);
    void GetSteps(float* smallStep, float* largeStep) const;

    void SetTarget(BView* target);
    BView* Target() const;
    orientation Orientation() const;

    // Kit-internal: the target scrolled itself; follow without scrolling it back.
    void TargetScrolledTo(float value);

private:
    BRect KnobFrame() const;
    BRect TrackFrame() const;
    void SetValueFromUser(float value);

    BView* fTarget;
    float fMin;
    float fMax;
    float fValue;
    float fProportion;
    float fSmallStep;
    float fLargeStep;
    orientation fOrientation;
    int32 fPressedPart;
    float fGrabOffset;
};
