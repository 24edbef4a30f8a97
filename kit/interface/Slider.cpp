/*
 * A horizontal slider that maps an integer range onto a bar with a thumb, optional hash marks and
 * labels. BarFrame is the base of all geometry: thumb, marks and the conversions between value and
 * pixel are derived from it, so layout changes belong there. Dragging goes through ChangeByUser,
 * which sends the modification message at a limited rate, and the release sends the control's own
 * message. Keys and scripts set the value directly and then invoke. Whatever the path, SetValue
 * keeps the value between fMin and fMax.
 */
#include "Slider.h"

#include <algorithm>
#include <cmath>

#include "AppDefs.h"
#include "InterfaceDefs.h"
#include "OS.h"
#include "PropertyInfo.h"
#include "ScriptReplies.h"
#include "private/ControlLook.h"

using namespace kit_private;

namespace
{

constexpr float kBarThickness = 6;
constexpr float kThumbWidth = 9;
constexpr float kThumbHeight = 12;
constexpr float kHashLength = 3;
constexpr int32 kMinSnoozeUs = 5000;
constexpr int32 kMaxSnoozeUs = 1000000;

// Describes the one property that this class handles itself; the empty entry ends the table.
const property_info kSliderProperties[] = {
    {"Value",
     {B_SET_PROPERTY},
     {},
     "float: the position from 0 (the minimum) to 1 (the maximum)",
     0,
     {B_FLOAT_TYPE}},
    {},
};

} // namespace

BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message,
                 int32 minValue, int32 maxValue, thumb_style thumbType, uint32 resizingMode,
                 uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags), fMin(minValue),
      fMax(std::max(minValue, maxValue)), fStyle(thumbType), fModificationMessage(nullptr),
      fSnoozeUs(20000), fKeyIncrement(1), fHashMarks(B_HASH_MARKS_NONE), fHashMarkCount(0),
      fBarColor(make_color(160, 160, 160)), fFillColor(make_color(80, 130, 210)), fUseFill(false),
      fTracking(false), fGrabOffset(0), fLastModificationUs(0), fModificationPending(false)
{
    // The value has to start inside the range, which need not contain zero.
    SetValueNoUpdate(fMin);
}

BSlider::~BSlider()
{
    delete fModificationMessage;
}

// Without a label no space is reserved, and everything below moves up.
float BSlider::LabelHeight() const
{
    if (*Label() == '\0')
        return 0;
    return line_height(this) + 2;
}

// The side inset leaves room for half a thumb at either end: ceil(4.5) + 1 = 6 pixels. Without
// label or top marks, and with bounds starting at 0, the centre is 6 and the bar runs from 3 to 8.
BRect BSlider::BarFrame() const
{
    BRect bounds = Bounds();
    float top = bounds.top + LabelHeight();
    if (fHashMarks & B_HASH_MARKS_TOP)
        top += kHashLength;
    float center = std::floor(top + kThumbHeight / 2);
    float inset = std::ceil(kThumbWidth / 2) + 1;
    return BRect(bounds.left + inset, center - kBarThickness / 2, bounds.right - inset,
                 center + kBarThickness / 2 - 1);
}

BRect BSlider::HashMarksFrame() const
{
    BRect bar = BarFrame();
    // Adding 1 makes up for the inclusive bottom edge and recovers the centre used in BarFrame.
    // For an unlabelled slider with top marks the bar spans 6 to 11, the centre is 9 and the marks
    // span 0 to 17.
    float center = std::floor((bar.top + bar.bottom + 1) / 2);
    return BRect(bar.left, center - kThumbHeight / 2 - kHashLength, bar.right,
                 center + kThumbHeight / 2 + kHashLength - 1);
}

float BSlider::PointForValue(int32 value) const
{
    BRect bar = BarFrame();
    // An empty range would divide by zero, so the thumb rests at the left end.
    if (fMax == fMin)
        return bar.left;
    return bar.left + float(value - fMin) / float(fMax - fMin) * bar.Width();
}

BRect BSlider::ThumbFrame() const
{
    BRect bar = BarFrame();
    float x = std::floor(PointForValue(Value()));
    float center = std::floor((bar.top + bar.bottom + 1) / 2);
    float half = std::floor(kThumbWidth / 2);
    // The triangle has its tip on the centre line and hangs below it, while the block thumb is
    // centred on the bar.
    if (fStyle == B_TRIANGLE_THUMB)
        return BRect(x - half, center, x + half, center + kThumbHeight / 2 + 1);
    return BRect(x - half, center - kThumbHeight / 2, x + half, center + kThumbHeight / 2 - 1);
}

int32 BSlider::ValueForPoint(BPoint point) const
{
    BRect bar = BarFrame();
    if (bar.Width() <= 0)
        return fMin;
    // This is the inverse of PointForValue. Points beyond the bar count as its ends, and the
    // result is rounded to the nearest step: a quarter of the way along a range of 0 to 10 is 2.5
    // and becomes 3.
    float fraction = std::clamp((point.x - bar.left) / bar.Width(), 0.0f, 1.0f);
    return fMin + int32(std::lround(fraction * float(fMax - fMin)));
}

void BSlider::Draw(BRect)
{
    bool enabled = IsEnabled();
    BRect bounds = Bounds();
    SetLowColor(ViewColor());
    if (*Label() != '\0') {
        font_height fh;
        GetFontHeight(&fh);
        float baseline = bounds.top + std::ceil(fh.ascent);
        draw_label(this, Label(), bounds.left + 1, baseline, enabled);
        if (IsFocusMarked())
            draw_focus_underline(this, bounds.left + 1, bounds.left + 1 + StringWidth(Label()),
                                 baseline);
    }

    BRect bar = BarFrame();
    rgb_color barColor = enabled ? fBarColor : mix_color(fBarColor, panel_color(), 0.6f);
    SetHighColor(barColor);
    FillRect(bar);
    if (fUseFill) {
        BRect filled = bar;
        // The fill ends at the same floored x that ThumbFrame uses, so its edge stays hidden
        // behind the thumb's centre.
        filled.right = std::floor(PointForValue(Value()));
        SetHighColor(enabled ? fFillColor : mix_color(fFillColor, panel_color(), 0.6f));
        if (filled.IsValid())
            FillRect(filled);
    }
    draw_sunken_frame(this, bar.InsetByCopy(-1, -1));

    if (fHashMarks != B_HASH_MARKS_NONE && fHashMarkCount > 0) {
        BRect marks = HashMarksFrame();
        SetHighColor(enabled ? shadow_color() : mix_color(shadow_color(), panel_color(), 0.6f));
        for (int32 i = 0; i < fHashMarkCount; i++) {
            // Marks are spread from end to end, so five marks on a bar of width 100 are 25 apart.
            // A single mark goes in the middle, which also avoids dividing by zero.
            float x = fHashMarkCount == 1
                          ? std::floor((bar.left + bar.right) / 2)
                          : std::floor(bar.left + bar.Width() * i / (fHashMarkCount - 1));
            if (fHashMarks & B_HASH_MARKS_TOP)
                StrokeLine(BPoint(x, marks.top), BPoint(x, marks.top + kHashLength - 1));
            if (fHashMarks & B_HASH_MARKS_BOTTOM)
                StrokeLine(BPoint(x, marks.bottom - kHashLength + 1), BPoint(x, marks.bottom));
        }
    }

    if (!fMinLabel.empty() || !fMaxLabel.empty()) {
        font_height fh;
        GetFontHeight(&fh);
        float baseline = HashMarksFrame().bottom + 1 + std::ceil(fh.ascent);
        draw_label(this, fMinLabel.c_str(), bounds.left + 1, baseline, enabled);
        draw_label(this, fMaxLabel.c_str(), bounds.right - StringWidth(fMaxLabel.c_str()), baseline,
                   enabled);
    }

    BRect thumb = ThumbFrame();
    rgb_color face = enabled ? tint_color_by(panel_color(), 1.2f) : panel_color();
    if (fStyle == B_TRIANGLE_THUMB) {
        SetHighColor(face);
        FillTriangle(BPoint((thumb.left + thumb.right) / 2, thumb.top), thumb.LeftBottom(),
                     thumb.RightBottom());
        SetHighColor(tint_color_by(panel_color(), enabled ? 0.45f : 0.75f));
        StrokeTriangle(BPoint((thumb.left + thumb.right) / 2, thumb.top), thumb.LeftBottom(),
                       thumb.RightBottom());
    } else {
        draw_bevel(this, thumb, face, false);
    }
    // A slider with a label shows focus by underlining it; only without one is the thumb framed.
    if (IsFocusMarked() && *Label() == '\0')
        draw_focus_frame(this, thumb.InsetByCopy(-1, -1));
}

// Applies a value from a drag at once, but limits how often the modification message is sent. With
// the initial 20000 microseconds, a change 5000 after the last message only sets
// fModificationPending, which MouseUp looks at.
void BSlider::ChangeByUser(int32 value)
{
    value = std::clamp(value, fMin, fMax);
    if (value == Value())
        return;
    SetValue(value);
    if (fModificationMessage == nullptr)
        return;
    bigtime_t now = system_time();
    if (now - fLastModificationUs >= fSnoozeUs) {
        fLastModificationUs = now;
        fModificationPending = false;
        Invoke(fModificationMessage);
    } else {
        fModificationPending = true;
    }
}

void BSlider::MouseDown(BPoint where)
{
    if (!IsEnabled())
        return;
    BRect thumb = ThumbFrame();
    // The grab area is slightly larger than the thumb, so a near miss does not make it jump.
    BRect grab = thumb.InsetByCopy(-1, -2);
    fTracking = true;
    // Zero makes the last message look long past, so the first change of a drag is reported
    // without delay.
    fLastModificationUs = 0;
    fModificationPending = false;
    SetMouseEventMask(B_POINTER_EVENTS);
    if (grab.Contains(where)) {
        // Keeping the distance to the thumb's centre prevents a jump when it is grabbed
        // off-centre. A press elsewhere moves the thumb to the pointer instead.
        fGrabOffset = where.x - PointForValue(Value());
    } else {
        fGrabOffset = 0;
        ChangeByUser(ValueForPoint(where));
    }
}

void BSlider::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (!fTracking)
        return;
    ChangeByUser(ValueForPoint(BPoint(where.x - fGrabOffset, where.y)));
}

void BSlider::MouseUp(BPoint where)
{
    if (!fTracking)
        return;
    // The release point may differ from the last move, so it is applied before the final messages
    // go out.
    ChangeByUser(ValueForPoint(BPoint(where.x - fGrabOffset, where.y)));
    fTracking = false;
    // The invocation carries the final value; without one the target still
    // learns it from the last modification.
    if (fModificationPending && Message() == nullptr)
        Invoke(fModificationMessage);
    fModificationPending = false;
    Invoke();
}

void BSlider::KeyDown(const char* bytes, int32 numBytes)
{
    if (!IsEnabled() || numBytes != 1) {
        BControl::KeyDown(bytes, numBytes);
        return;
    }
    int32 value = Value();
    switch (bytes[0]) {
    case B_LEFT_ARROW:
    case B_DOWN_ARROW:
        value -= fKeyIncrement;
        break;
    case B_RIGHT_ARROW:
    case B_UP_ARROW:
        value += fKeyIncrement;
        break;
    case B_HOME:
        value = fMin;
        break;
    case B_END:
        value = fMax;
        break;
    default:
        BControl::KeyDown(bytes, numBytes);
        return;
    }
    // At either end the clamped value equals the current one, and the key press then sends
    // nothing.
    value = std::clamp(value, fMin, fMax);
    if (value == Value())
        return;
    SetValue(value);
    Invoke();
}

void BSlider::KeyActivate()
{
    Invoke();
}

// Sends the same two kinds of message as a finished drag, modification first, but without the rate
// limit and even if the value stays the same.
void BSlider::SetValueAsUser(int32 value)
{
    SetValue(value);
    if (fModificationMessage != nullptr)
        Invoke(fModificationMessage);
    Invoke();
}

void BSlider::MessageReceived(BMessage* message)
{
    int32 form = 0;
    const char* property = nullptr;
    type_code type = 0;
    // Handles only a request to set Value with float data. Everything else, including a Value
    // given as another type, is left to BControl.
    if (!current_property(message, &form, &property) ||
        BPropertyInfo(kSliderProperties).FindMatch(message, 0, form, property) < 0 ||
        message->GetInfo("data", &type) != B_OK || type != B_FLOAT_TYPE) {
        BControl::MessageReceived(message);
        return;
    }
    float position = 0;
    message->FindFloat("data", &position);
    // This must come before the clamp: NaN passes through it unchanged, and rounding it to an
    // integer has no defined result.
    if (!std::isfinite(position)) {
        reply_bad_data(message, B_BAD_VALUE, property, this, "a float");
        return;
    }
    // On refusal the method ends here, with the value untouched and no reply of its own.
    if (!MayScriptValue(message))
        return;
    position = std::clamp(position, 0.0f, 1.0f);
    // With limits of 10 and 50, a position of 0.25 gives 10 + 10 = 20.
    SetValueAsUser(fMin + int32(std::lround(position * float(fMax - fMin))));
    reply_script_done(message);
}

status_t BSlider::GetSupportedSuites(BMessage* data)
{
    if (data == nullptr)
        return B_BAD_VALUE;
    // The slider's own suite is added first; if that fails, its status is returned and the base
    // class is not asked.
    status_t status = BPropertyInfo(kSliderProperties).AddSuite(data, "suite/x-vnd.kit-slider");
    return status == B_OK ? BControl::GetSupportedSuites(data) : status;
}

void BSlider::GetPreferredSize(float* width, float* height)
{
    float h = LabelHeight() + kThumbHeight;
    if (fHashMarks & B_HASH_MARKS_TOP)
        h += kHashLength;
    if (fHashMarks & B_HASH_MARKS_BOTTOM)
        h += kHashLength;
    if (!fMinLabel.empty() || !fMaxLabel.empty())
        h += line_height(this);
    // The current width is the lower bound, so the preferred width does not shrink a slider that
    // has been made wider.
    float w = std::max(Bounds().Width(), StringWidth(Label()) + 2);
    w = std::max(w, StringWidth(fMinLabel.c_str()) + StringWidth(fMaxLabel.c_str()) + 10);
    if (width)
        *width = std::ceil(w);
    if (height)
        *height = std::ceil(h);
}

void BSlider::SetValue(int32 value)
{
    value = std::clamp(value, fMin, fMax);
    if (value == Value())
        return;
    BControl::SetValue(value);
}

void BSlider::SetPosition(float position)
{
    position = std::clamp(position, 0.0f, 1.0f);
    SetValue(fMin + int32(std::lround(position * float(fMax - fMin))));
}

float BSlider::Position() const
{
    // With an empty range, each position would divide by zero; the start is reported instead.
    if (fMax == fMin)
        return 0;
    return float(Value() - fMin) / float(fMax - fMin);
}

void BSlider::SetLimits(int32 minimum, int32 maximum)
{
    // The new limits must be in place before SetValue, which clamps against them. A maximum below
    // the minimum is raised to it.
    fMin = minimum;
    fMax = std::max(minimum, maximum);
    int32 clamped = std::clamp(Value(), fMin, fMax);
    if (clamped != Value())
        SetValue(clamped);
    // Needed even if the value is unchanged, because the same value now lies at another point of
    // the bar.
    Invalidate();
}

void BSlider::GetLimits(int32* minimum, int32* maximum) const
{
    if (minimum)
        *minimum = fMin;
    if (maximum)
        *maximum = fMax;
}

void BSlider::SetModificationMessage(BMessage* message)
{
    // The slider owns this message. Without the check, passing the current one again would delete
    // it and keep a dangling pointer.
    if (message == fModificationMessage)
        return;
    delete fModificationMessage;
    fModificationMessage = message;
}

BMessage* BSlider::ModificationMessage() const
{
    return fModificationMessage;
}

void BSlider::SetSnoozeAmount(int32 microseconds)
{
    // The interval is held between 5000 and 1000000 microseconds, so a request for 0 gives 5000.
    fSnoozeUs = std::clamp(microseconds, kMinSnoozeUs, kMaxSnoozeUs);
}

int32 BSlider::SnoozeAmount() const
{
    return fSnoozeUs;
}

void BSlider::SetKeyIncrementValue(int32 increment)
{
    // Zero and negative steps become 1, so the arrow keys always move in their own direction.
    fKeyIncrement = std::max(1, increment);
}
int32 BSlider::KeyIncrementValue() const
{
    return fKeyIncrement;
}

void BSlider::SetLimitLabels(const char* minLabel, const char* maxLabel)
{
    fMinLabel = minLabel ? minLabel : "";
    fMaxLabel = maxLabel ? maxLabel : "";
    Invalidate();
}

// An unset label and an empty one are the same here; both are reported as null.
const char* BSlider::MinLimitLabel() const
{
    return fMinLabel.empty() ? nullptr : fMinLabel.c_str();
}
const char* BSlider::MaxLimitLabel() const
{
    return fMaxLabel.empty() ? nullptr : fMaxLabel.c_str();
}

void BSlider::SetHashMarks(hash_mark_location where)
{
    fHashMarks = where;
    Invalidate();
}

hash_mark_location BSlider::HashMarks() const
{
    return fHashMarks;
}

void BSlider::SetHashMarkCount(int32 count)
{
    // A negative count becomes 0, which draws no marks.
    fHashMarkCount = std::max(0, count);
    Invalidate();
}

int32 BSlider::HashMarkCount() const
{
    return fHashMarkCount;
}

void BSlider::SetStyle(thumb_style style)
{
    fStyle = style;
    Invalidate();
}

thumb_style BSlider::Style() const
{
    return fStyle;
}

void BSlider::SetBarColor(rgb_color color)
{
    fBarColor = color;
    Invalidate();
}

rgb_color BSlider::BarColor() const
{
    return fBarColor;
}

void BSlider::UseFillColor(bool useFill, const rgb_color* color)
{
    fUseFill = useFill;
    // A null colour keeps the previous one, so the fill can be switched off and on without losing
    // it.
    if (color)
        fFillColor = *color;
    Invalidate();
}

// The colour is written even when filling is off; the return value tells whether it is in use.
bool BSlider::FillColor(rgb_color* color) const
{
    if (color)
        *color = fFillColor;
    return fUseFill;
}
