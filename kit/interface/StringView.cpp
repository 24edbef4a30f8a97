/*
 * Shows one line of text at the left, centre or right of its bounds. The setters invalidate the
 * view only when the text or alignment really changes, and Draw then works out the position afresh
 * from the current bounds and font. On attachment the background and low colours are taken from
 * the parent, if there is one.
 */
#include "StringView.h"

#include <cmath>

#include "InterfaceDefs.h"
#include "private/ControlLook.h"

using namespace kit_private;

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
                         uint32 flags)
    : BView(frame, name, resizingMode, flags), fText(text ? text : ""), fAlign(B_ALIGN_LEFT)
{
}

BStringView::~BStringView() = default;

void BStringView::AttachedToWindow()
{
    if (Parent() != nullptr) {
        SetViewColor(Parent()->ViewColor());
        SetLowColor(Parent()->ViewColor());
    }
    BView::AttachedToWindow();
}

void BStringView::Draw(BRect)
{
    if (fText.empty())
        return;
    BRect bounds = Bounds();
    float width = StringWidth(fText.c_str());
    float x = bounds.left;
    // With bounds from 0 to 99 and text 41 wide, right alignment starts at 99 - 41 = 58 and
    // centring at floor((99 + 1 - 41) / 2) = 29.
    if (fAlign == B_ALIGN_RIGHT)
        x = bounds.right - width;
    else if (fAlign == B_ALIGN_CENTER)
        x = bounds.left + std::floor((bounds.Width() + 1 - width) / 2);
    SetHighColor(text_color(true));
    DrawString(fText.c_str(), BPoint(x, centered_baseline(this, bounds)));
}

void BStringView::GetPreferredSize(float* width, float* height)
{
    if (width)
        *width = std::ceil(StringWidth(fText.c_str()));
    if (height)
        *height = line_height(this);
}

void BStringView::SetText(const char* text)
{
    std::string value = text ? text : "";
    if (value == fText)
        return;
    fText = value;
    Invalidate();
}

const char* BStringView::Text() const
{
    return fText.c_str();
}

void BStringView::SetAlignment(alignment flag)
{
    if (flag == fAlign)
        return;
    fAlign = flag;
    Invalidate();
}

alignment BStringView::Alignment() const
{
    return fAlign;
}
