/*
 * Draws a strip with a start knob, an end knob and a position line over a movie's length, and lets
 * the mouse and arrow keys move the knobs. Each point is held twice, as a frame number and as a
 * pixel position; a move updates both and repaints the band it touched. Start and end are reported
 * to the parent view, while SetPosition only repaints. SetLength has to come first, since the
 * other setters refuse frames beyond fLength.
 */
#include <algorithm>
#include <cmath>

#include "InterfaceDefs.h"
#include "Message.h"
#include "MovieLooperUI.h"

MovieLooperUI::PositionIndicator::PositionIndicator(BRect frame, const char* name)
    : BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
      fFocusColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR)),
      fRangeColor(make_color(171, 221, 161, 255)),
      fOutsideColor(make_color(128, 128, 128, 255)),
      fKnobColor(make_color(192, 0, 0, 255)),
      fLength(0),
      fDuration(0),
      fStartX(3.0f),
      fPositionX(1.0f),
      fEndX(frame.Width() - 3.0f),
      fStart(0),
      fPosition(0),
      fEnd(0),
      fDraggingStart(false),
      fDraggingEnd(false)
{
    // With a transparent view colour the background is not erased before Draw, so partial repaints
    // do not flicker.
    SetViewColor(B_TRANSPARENT_COLOR);
}

MovieLooperUI::PositionIndicator::~PositionIndicator() = default;

// Maps frames 0 to fLength onto the width less 3 pixels at each side: with width 206 and fLength
// 1000, frame 500 lands on 3 + 0.5 * 200 = 103. fLength must not be 0; callers come here only with
// a nonzero frame, which the setters accept only within a nonzero length.
float MovieLooperUI::PositionIndicator::KnobX(int64 frame) const
{
    float width = Bounds().Width();
    return (float)(3.0 + (double)frame / (double)fLength * (width - 6.0));
}

// Inverse of KnobX, rounded down: in the same view x = 103.9 gives frame 504.
int64 MovieLooperUI::PositionIndicator::FrameAt(float x) const
{
    float width = Bounds().Width();
    return (int64)std::floor((x - 3.0) / (width - 6.0) * (double)fLength);
}

// Paints at once instead of through Invalidate, so the caller must hold the window's lock. Without
// a window only the stored values change.
void MovieLooperUI::PositionIndicator::Redraw(BRect rect)
{
    if (Window())
        Draw(rect);
}

void MovieLooperUI::PositionIndicator::Report(uint32 what, int64 value)
{
    // The message lives on the stack and the parent handles it within this call, so it must not
    // keep the pointer.
    BMessage report(what);
    report.AddInt64("where", value);
    if (Parent())
        Parent()->MessageReceived(&report);
}

void MovieLooperUI::PositionIndicator::SetLength(int64 length, int64 duration)
{
    fLength = length;
    fDuration = duration;
    // Takes the end from fLength, so the length is stored first. The pixel positions stay as they
    // are until the setters that redraw are called.
    ResetPoints();
}

void MovieLooperUI::PositionIndicator::ResetPoints()
{
    fStart = 0;
    fPosition = 0;
    fEnd = fLength;
}

void MovieLooperUI::PositionIndicator::SetStart(int64 frame)
{
    if (frame >= 0 && frame <= fLength && frame <= fEnd)
        fStart = frame;
    // Sent even when the frame was refused, so the parent learns which value still holds.
    Report(MOVIE_LOOPER_SET_START, fStart);
}

void MovieLooperUI::PositionIndicator::SetEnd(int64 frame)
{
    if (frame >= 0 && frame <= fLength && frame >= fStart)
        fEnd = frame;
    Report(MOVIE_LOOPER_SET_END, fEnd);
}

void MovieLooperUI::PositionIndicator::SetStartWithRedraw(int64 frame)
{
    SetStart(frame);
    float old = fStartX;
    if (fStart == 0)
        fStartX = 3.0f;
    else {
        float width = Bounds().Width();
        fStartX = std::min(KnobX(fStart), width - 3.0f);
        // Keeps the knob centres 5 pixels apart so the knobs never overlap: with fEndX at 50, a
        // computed 48 becomes 45. fStart keeps the exact frame.
        if (fEndX - fStartX < 5.0f)
            fStartX = fEndX - 5.0f;
    }
    // The area left of the knob changes colour too, so the band runs from the left edge to just
    // past the farther knob position.
    Redraw(BRect(1, 1, std::max(old, fStartX) + 3, Bounds().bottom - 1));
}

void MovieLooperUI::PositionIndicator::SetEndWithRedraw(int64 frame)
{
    SetEnd(frame);
    float old = fEndX;
    float width = Bounds().Width();
    if (fEnd == 0)
        fEndX = 2.0f;
    else {
        fEndX = std::min(KnobX(fEnd), width - 3.0f);
        if (fEndX - fStartX < 5.0f)
            fEndX = fStartX + 5.0f;
    }
    Redraw(BRect(std::min(old, fEndX) - 3, 1, width - 1, Bounds().bottom - 1));
}

void MovieLooperUI::PositionIndicator::SetPosition(int64 frame)
{
    if (frame >= 0 && frame <= fLength)
        fPosition = frame;
    float old = fPositionX;
    if (fPosition == 0)
        fPositionX = 1.0f;
    else {
        float width = Bounds().Width();
        fPositionX = (float)std::floor(1.0 + (double)fPosition / (double)fLength * (width - 4.0));
    }
    // One pixel wider on both sides, because Draw paints the line only when it lies strictly
    // inside the update rectangle.
    Redraw(BRect(std::min(old, fPositionX) - 1, 1, std::max(old, fPositionX) + 1, Bounds().bottom - 1));
}

void MovieLooperUI::PositionIndicator::StepStartForward()
{
    if (fEnd > fStart)
        SetStartWithRedraw(fStart + 1);
}

void MovieLooperUI::PositionIndicator::StepStartBackward()
{
    if (fStart > 0)
        SetStartWithRedraw(fStart - 1);
}

void MovieLooperUI::PositionIndicator::StepEndForward()
{
    if (fLength > fEnd)
        SetEndWithRedraw(fEnd + 1);
}

void MovieLooperUI::PositionIndicator::StepEndBackward()
{
    if (fEnd > fStart)
        SetEndWithRedraw(fEnd - 1);
}

void MovieLooperUI::PositionIndicator::DrawKnob(float x)
{
    rgb_color high = HighColor();
    SetHighColor(fKnobColor);
    FillRect(BRect(x - 2, 1, x + 2, Bounds().bottom - 1), B_SOLID_HIGH);
    SetHighColor(high);
}

void MovieLooperUI::PositionIndicator::Draw(BRect update)
{
    BRect bounds = Bounds();
    float width = bounds.Width();
    float bottom = bounds.bottom;
    if (IsFocus()) {
        SetHighColor(fFocusColor);
        StrokeRect(bounds, B_SOLID_HIGH);
    } else {
        SetHighColor(make_color(255, 255, 255, 255));
        StrokeLine(BPoint(width, bounds.top), BPoint(width, bottom), B_SOLID_HIGH);
        StrokeLine(BPoint(bounds.left, bottom), BPoint(width, bottom), B_SOLID_HIGH);
        SetHighColor(ui_color(B_PANEL_BACKGROUND_COLOR));
        StrokeLine(BPoint(bounds.left, bounds.top), BPoint(width, bounds.top), B_SOLID_HIGH);
        StrokeLine(BPoint(bounds.left, bounds.top), BPoint(bounds.left, bottom), B_SOLID_HIGH);
    }

    BRect inner = bounds.InsetByCopy(1, 1);
    auto fill = [&](BRect rect, rgb_color color) {
        rect = rect & update;
        if (!rect.IsValid())
            return;
        SetHighColor(color);
        FillRect(rect, B_SOLID_HIGH);
    };
    // The fills stop 3 pixels from each knob's centre, leaving its 5 pixels to DrawKnob.
    fill(BRect(fStartX + 3, inner.top, fEndX - 3, inner.bottom), fRangeColor);
    fill(BRect(inner.left, inner.top, fStartX - 3, inner.bottom), fOutsideColor);
    fill(BRect(fEndX + 3, inner.top, inner.right, inner.bottom), fOutsideColor);

    if (update.left < fPositionX && fPositionX < update.right && fStartX + 3 <= fPositionX &&
        fPositionX <= fEndX - 3) {
        SetHighColor(make_color(0, 0, 0, 255));
        StrokeLine(BPoint(fPositionX, 1), BPoint(fPositionX, bottom - 1), B_SOLID_HIGH);
    }

    for (float x : {fStartX, fEndX}) {
        if (update.Intersects(BRect(x - 2, 1, x + 2, bottom - 1)))
            DrawKnob(x);
    }
}

void MovieLooperUI::PositionIndicator::MouseDown(BPoint where)
{
    float x = where.x;
    if (fStartX - 2 <= x && x <= fStartX + 2)
        fDraggingStart = true;
    else if (fEndX - 2 <= x && x <= fEndX + 2)
        fDraggingEnd = true;
    else
        return;
    // Keeps pointer events coming outside the view while the button is down, so MouseUp still ends
    // the drag.
    SetMouseEventMask(B_POINTER_EVENTS);
}

void MovieLooperUI::PositionIndicator::MouseMoved(BPoint where, uint32, const BMessage*)
{
    float x = where.x;
    float width = Bounds().Width();
    float bottom = Bounds().bottom;
    if (fDraggingStart) {
        // Moves within the same pixel are ignored, and the knob stops 5 pixels before the end
        // knob.
        if (std::floor(x) == std::floor(fStartX) || x < 3 || x > fEndX - 5)
            return;
        SetStart(FrameAt(x));
        float old = fStartX;
        fStartX = x;
        Redraw(BRect(1, 1, std::max(old, x) + 4, bottom - 1));
    } else if (fDraggingEnd) {
        if (std::floor(x) == std::floor(fEndX) || x > width - 3 || x < fStartX + 5)
            return;
        SetEnd(FrameAt(x));
        float old = fEndX;
        fEndX = x;
        Redraw(BRect(std::min(old, x) - 4, 1, width - 1, bottom - 1));
    }
}

void MovieLooperUI::PositionIndicator::MouseUp(BPoint)
{
    fDraggingStart = false;
    fDraggingEnd = false;
}

void MovieLooperUI::PositionIndicator::KeyDown(const char* bytes, int32 numBytes)
{
    bool shift = (modifiers() & B_SHIFT_KEY) != 0;
    switch (numBytes > 0 ? bytes[0] : 0) {
    case B_RIGHT_ARROW:
        shift ? StepEndForward() : StepStartForward();
        break;
    case B_LEFT_ARROW:
        shift ? StepEndBackward() : StepStartBackward();
        break;
    default:
        BView::KeyDown(bytes, numBytes);
        break;
    }
}

void MovieLooperUI::PositionIndicator::KeyUp(const char* bytes, int32 numBytes)
{
    BView::KeyUp(bytes, numBytes);
}

void MovieLooperUI::PositionIndicator::MakeFocus(bool focused)
{
    BView::MakeFocus(focused);
    // The border depends on IsFocus(), so the repaint is asked for after the focus has changed.
    Invalidate(Bounds());
}
