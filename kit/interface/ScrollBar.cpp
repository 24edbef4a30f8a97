/*
 * Draws a scroll bar and keeps its value in step with the scroll position of a target view.
 * TrackFrame and KnobFrame derive the geometry from the bounds, range and proportion, and both
 * drawing and mouse handling use them, so what is seen is what can be hit. User input ends in
 * SetValue, which clamps, repaints and scrolls the target through ValueChanged. In the other
 * direction, TargetScrolledTo takes over a position without scrolling again.
 */
#include "ScrollBar.h"

#include <algorithm>
#include <cmath>

#include "InterfaceDefs.h"
#include "private/ControlLook.h"

using namespace kit_private;

namespace
{

// A track of this length or less gets no knob at all.
constexpr float kMinKnobLength = 10;

enum {
    kPartNone,
    kPartDecrement,
    kPartIncrement,
    kPartKnob,
    kPartPageUp,
    kPartPageDown,
};

} // namespace

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float minValue, float maxValue,
                       orientation direction)
    : BView(frame, name,
            direction == B_VERTICAL ? B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT
                                    : B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
            B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(target), fMin(minValue), fMax(std::max(minValue, maxValue)), fValue(minValue),
      fProportion(0), fSmallStep(1), fLargeStep(10), fOrientation(direction),
      fPressedPart(kPartNone), fGrabOffset(0)
{
    SetViewColor(panel_color());
}

BScrollBar::~BScrollBar() = default;

void BScrollBar::AttachedToWindow()
{
    SetLowColor(ViewColor());
    BView::AttachedToWindow();
}

BRect BScrollBar::TrackFrame() const
{
    BRect bounds = Bounds();
    if (fOrientation == B_VERTICAL) {
        // Arrow boxes are as long as the bar is thick, but at most half its length so that they
        // cannot overlap. A bar 15 pixels wide and 100 high gets 15-pixel arrows and a track from
        // 15 to 84.
        float arrow = std::min(bounds.Width() + 1, (bounds.Height() + 1) / 2);
        return BRect(bounds.left, bounds.top + arrow, bounds.right, bounds.bottom - arrow);
    }
    float arrow = std::min(bounds.Height() + 1, (bounds.Width() + 1) / 2);
    return BRect(bounds.left + arrow, bounds.top, bounds.right - arrow, bounds.bottom);
}

BRect BScrollBar::KnobFrame() const
{
    BRect track = TrackFrame();
    float length = fOrientation == B_VERTICAL ? track.Height() + 1 : track.Width() + 1;
    // An empty range or a track that is too short gives an invalid rectangle, which callers test
    // before using the knob. The check also keeps the division below away from zero and the clamp
    // limits in order.
    if (fMax <= fMin || length <= kMinKnobLength)
        return BRect();
    // A proportion of zero means none has been set; the knob then takes a fifth of the track.
    float proportion = fProportion > 0 ? fProportion : 0.2f;
    float knob = std::clamp(std::round(length * proportion), kMinKnobLength, length);
    // The knob can travel over the track length minus its own. With a 70-pixel track and a
    // 14-pixel knob, a value halfway through the range gives an offset of 28.
    float offset = std::round((fValue - fMin) / (fMax - fMin) * (length - knob));
    if (fOrientation == B_VERTICAL)
        return BRect(track.left + 1, track.top + offset, track.right - 1,
                     track.top + offset + knob - 1);
    return BRect(track.left + offset, track.top + 1, track.left + offset + knob - 1,
                 track.bottom - 1);
}

void BScrollBar::Draw(BRect)
{
    BRect bounds = Bounds();
    bool enabled = fMax > fMin;
    SetHighColor(tint_color_by(panel_color(), 0.88f));
    FillRect(bounds);
    SetHighColor(shadow_color());
    StrokeRect(bounds);

    BRect track = TrackFrame();
    BRect decrement = bounds;
    BRect increment = bounds;
    if (fOrientation == B_VERTICAL) {
        // The arrow boxes fill whatever the track leaves free at both ends.
        decrement.bottom = track.top - 1;
        increment.top = track.bottom + 1;
    } else {
        decrement.right = track.left - 1;
        increment.left = track.right + 1;
    }
    rgb_color face = panel_color();
    rgb_color arrowColor = enabled ? make_color(0, 0, 0) : text_color(false);
    for (int part = 0; part < 2; part++) {
        BRect box = part == 0 ? decrement : increment;
        if (!box.IsValid())
            continue;
        bool pressed = fPressedPart == (part == 0 ? kPartDecrement : kPartIncrement);
        BRect knobFace = draw_bevel(this, box, face, pressed);
        float cx = std::floor((knobFace.left + knobFace.right) / 2) + 0.5f;
        float cy = std::floor((knobFace.top + knobFace.bottom) / 2) + 0.5f;
        // Half the width of the arrow's base, kept at 2 or more so that it stays visible on a thin
        // bar.
        float s = std::max(2.0f, std::floor(std::min(knobFace.Width(), knobFace.Height()) / 3));
        SetHighColor(arrowColor);
        if (fOrientation == B_VERTICAL) {
            // The sign turns the triangle around: part 0 points towards the start, part 1 towards
            // the end.
            float dir = part == 0 ? -1 : 1;
            FillTriangle(BPoint(cx, cy + dir * s / 2), BPoint(cx - s, cy - dir * s / 2),
                         BPoint(cx + s, cy - dir * s / 2));
        } else {
            float dir = part == 0 ? -1 : 1;
            FillTriangle(BPoint(cx + dir * s / 2, cy), BPoint(cx - dir * s / 2, cy - s),
                         BPoint(cx - dir * s / 2, cy + s));
        }
    }
    BRect knob = KnobFrame();
    if (knob.IsValid())
        draw_bevel(this, knob, tint_color_by(panel_color(), 1.1f), false);
}

void BScrollBar::MouseDown(BPoint where)
{
    // With nothing to scroll, the bar ignores the mouse.
    if (fMax <= fMin)
        return;
    BRect track = TrackFrame();
    BRect knob = KnobFrame();
    float pos = fOrientation == B_VERTICAL ? where.y : where.x;
    float start = fOrientation == B_VERTICAL ? track.top : track.left;
    float end = fOrientation == B_VERTICAL ? track.bottom : track.right;
    // Asks for pointer events until release, so that a drag continues when the pointer leaves the
    // narrow bar.
    SetMouseEventMask(B_POINTER_EVENTS);
    if (pos < start) {
        fPressedPart = kPartDecrement;
        SetValueFromUser(fValue - fSmallStep);
    } else if (pos > end) {
        fPressedPart = kPartIncrement;
        SetValueFromUser(fValue + fSmallStep);
    } else if (knob.IsValid() && knob.Contains(where)) {
        fPressedPart = kPartKnob;
        // Remembering where the knob was grabbed keeps that point under the pointer; otherwise the
        // knob would jump to it on the first move.
        fGrabOffset = pos - (fOrientation == B_VERTICAL ? knob.top : knob.left);
    } else {
        float knobStart = fOrientation == B_VERTICAL ? knob.top : knob.left;
        // A press beside the knob moves one large step towards the pointer.
        fPressedPart = pos < knobStart ? kPartPageUp : kPartPageDown;
        SetValueFromUser(fValue + (pos < knobStart ? -fLargeStep : fLargeStep));
    }
    Invalidate();
}

void BScrollBar::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (fPressedPart != kPartKnob)
        return;
    BRect track = TrackFrame();
    BRect knob = KnobFrame();
    float length = fOrientation == B_VERTICAL ? track.Height() + 1 : track.Width() + 1;
    float knobLength = fOrientation == B_VERTICAL ? knob.Height() + 1 : knob.Width() + 1;
    float travel = length - knobLength;
    // A knob that fills the track has nowhere to go, and dividing by zero travel must be avoided.
    if (travel <= 0)
        return;
    float pos =
        (fOrientation == B_VERTICAL ? where.y - track.top : where.x - track.left) - fGrabOffset;
    // This inverts the offset formula of KnobFrame: with 56 pixels of travel, a position of 28
    // selects the middle of the range. Positions beyond the ends are clamped later by SetValue.
    SetValueFromUser(fMin + pos / travel * (fMax - fMin));
}

void BScrollBar::MouseUp(BPoint)
{
    fPressedPart = kPartNone;
    Invalidate();
}

void BScrollBar::SetValueFromUser(float value)
{
    // User input lands on whole values, while SetValue itself accepts fractions.
    SetValue(std::round(value));
}

void BScrollBar::ValueChanged(float newValue)
{
    if (fTarget == nullptr)
        return;
    // Starting from the current origin keeps the other axis where it is.
    BPoint origin = fTarget->Bounds().LeftTop();
    if (fOrientation == B_VERTICAL)
        origin.y = newValue;
    else
        origin.x = newValue;
    fTarget->ScrollTo(origin);
}

void BScrollBar::SetValue(float value)
{
    // Clamping before comparing makes a push beyond either end a no-op, with no repaint or scroll.
    value = std::clamp(value, fMin, fMax);
    if (value == fValue)
        return;
    // The new value must be stored before the target scrolls: if that leads back to
    // TargetScrolledTo, the values match and the exchange stops.
    fValue = value;
    Invalidate();
    ValueChanged(value);
}

// Unlike SetValue, this neither clamps nor calls ValueChanged, because the target has already
// moved.
void BScrollBar::TargetScrolledTo(float value)
{
    if (value == fValue)
        return;
    fValue = value;
    Invalidate();
}

float BScrollBar::Value() const
{
    return fValue;
}

void BScrollBar::SetProportion(float proportion)
{
    proportion = std::clamp(proportion, 0.0f, 1.0f);
    if (proportion == fProportion)
        return;
    fProportion = proportion;
    Invalidate();
}

float BScrollBar::Proportion() const
{
    return fProportion;
}

void BScrollBar::SetRange(float minValue, float maxValue)
{
    // The limits are stored first because SetValue clamps against them. A maximum below the
    // minimum is raised to it, which leaves an empty range.
    fMin = minValue;
    fMax = std::max(minValue, maxValue);
    Invalidate();
    if (fValue < fMin || fValue > fMax)
        SetValue(std::clamp(fValue, fMin, fMax));
}

void BScrollBar::GetRange(float* minValue, float* maxValue) const
{
    if (minValue)
        *minValue = fMin;
    if (maxValue)
        *maxValue = fMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
    fSmallStep = smallStep;
    fLargeStep = largeStep;
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
    if (smallStep)
        *smallStep = fSmallStep;
    if (largeStep)
        *largeStep = fLargeStep;
}

void BScrollBar::SetTarget(BView* target)
{
    fTarget = target;
}
BView* BScrollBar::Target() const
{
    return fTarget;
}
orientation BScrollBar::Orientation() const
{
    return fOrientation;
}
