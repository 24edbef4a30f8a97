#pragma once
// A value between a minimum and a maximum, set by dragging a thumb along a
// horizontal bar.

#include <string>

#include "Control.h"

enum thumb_style {
    B_BLOCK_THUMB,
    B_TRIANGLE_THUMB,
};

enum hash_mark_location {
    B_HASH_MARKS_NONE = 0,
    B_HASH_MARKS_TOP = 1,
    B_HASH_MARKS_LEFT = 1,
    B_HASH_MARKS_BOTTOM = 2,
    B_HASH_MARKS_RIGHT = 2,
    B_HASH_MARKS_BOTH = 3,
};

class BSlider : public BControl
{
public:
    BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue,
            int32 maxValue, thumb_style thumbType = B_BLOCK_THUMB,
            uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
            uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
    ~BSlider() override;

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    // Arrow keys move the value by the key increment; Home and End go to the ends.
    void KeyDown(const char* bytes, int32 numBytes) override;
    void GetPreferredSize(float* width, float* height) override;

    // Scripting: besides a control's int32, "Value" takes a float, the
    // position from 0 (the minimum) to 1 (the maximum).
    void MessageReceived(BMessage* message) override;
    status_t GetSupportedSuites(BMessage* data) override;

    // Values outside the range are clamped. Every change of the value made
    // by the slider itself goes through this virtual.
    void SetValue(int32 value) override;
    virtual int32 ValueForPoint(BPoint point) const;
    // The value as a fraction 0..1 of the range.
    virtual void SetPosition(float position);
    float Position() const;

    void SetLimits(int32 minimum, int32 maximum);
    void GetLimits(int32* minimum, int32* maximum) const;

    // Sent, with "when" and "source", while the user moves the thumb; at
    // most once per snooze amount. The slider takes ownership.
    virtual void SetModificationMessage(BMessage* message);
    BMessage* ModificationMessage() const;
    // Clamped to 5000..1000000 microseconds.
    virtual void SetSnoozeAmount(int32 microseconds);
    int32 SnoozeAmount() const;

    virtual void SetKeyIncrementValue(int32 increment);
    int32 KeyIncrementValue() const;

    virtual void SetLimitLabels(const char* minLabel, const char* maxLabel);
    const char* MinLimitLabel() const;
    const char* MaxLimitLabel() const;

    virtual void SetHashMarks(hash_mark_location where);
    hash_mark_location HashMarks() const;
    virtual void SetHashMarkCount(int32 count);
    int32 HashMarkCount() const;

    virtual void SetStyle(thumb_style style);
    thumb_style Style() const;

    virtual void SetBarColor(rgb_color color);
    rgb_color BarColor() const;
    virtual void UseFillColor(bool useFill, const rgb_color* color = nullptr);
    bool FillColor(rgb_color* color) const;

    // In the view's coordinates.
    virtual BRect BarFrame() const;
    virtual BRect HashMarksFrame() const;
    virtual BRect ThumbFrame() const;

protected:
    void KeyActivate() override;
    // As a drag ending there: the modification message, then the control's.
    void SetValueAsUser(int32 value) override;

private:
    float LabelHeight() const;
    float PointForValue(int32 value) const;
    void ChangeByUser(int32 value);

    int32 fMin;
    int32 fMax;
    thumb_style fStyle;
    BMessage* fModificationMessage;
    int32 fSnoozeUs;
    int32 fKeyIncrement;
    std::string fMinLabel;
    std::string fMaxLabel;
    hash_mark_location fHashMarks;
    int32 fHashMarkCount;
    rgb_color fBarColor;
    rgb_color fFillColor;
    bool fUseFill;
    bool fTracking;
    float fGrabOffset;
    bigtime_t fLastModificationUs;
    bool fModificationPending;
};
