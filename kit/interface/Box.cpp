/*
 * Draws a border around a group of views, with an optional label set into its top edge. The label
 * and border style determine both the drawing and InnerFrame, which gives the space left for the
 * contents. Changing either one requests a redraw.
 */
#include "Box.h"

#include <cmath>

#include "InterfaceDefs.h"
#include "private/ControlLook.h"

using namespace kit_private;

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
    : BView(frame, name, resizingMode, flags), fBorder(border)
{
}

BBox::~BBox() = default;

void BBox::AttachedToWindow()
{
    // Takes over the parent's colour so that the box blends into its background.
    if (Parent() != nullptr) {
        SetViewColor(Parent()->ViewColor());
        SetLowColor(Parent()->ViewColor());
    }
    BView::AttachedToWindow();
}

void BBox::Draw(BRect)
{
    BRect bounds = Bounds();
    BRect frame = bounds;
    float labelWidth = 0;
    float baseline = 0;
    if (!fLabel.empty()) {
        font_height fh;
        GetFontHeight(&fh);
        baseline = std::ceil(fh.ascent);
        labelWidth = std::ceil(StringWidth(fLabel.c_str()));
        // Lowers the top edge to the middle of the label's text: ascent 9 and descent 3 put it at
        // 6.
        frame.top = std::floor((fh.ascent + fh.descent) / 2);
    }
    switch (fBorder) {
    case B_FANCY_BORDER:
        SetHighColor(shadow_color());
        // Two outlines one pixel apart, dark then light, look like an engraved groove.
        StrokeRect(BRect(frame.left, frame.top, frame.right - 1, frame.bottom - 1));
        SetHighColor(light_color());
        StrokeRect(BRect(frame.left + 1, frame.top + 1, frame.right, frame.bottom));
        break;
    case B_PLAIN_BORDER:
        SetHighColor(shadow_color());
        StrokeRect(frame);
        break;
    case B_NO_BORDER:
        break;
    }
    if (!fLabel.empty()) {
        SetHighColor(ViewColor());
        // Clears a gap in the border behind the label, deep enough to cover both lines of the
        // fancy border, so it must follow the border drawing.
        FillRect(BRect(6, 0, 6 + labelWidth + 5, frame.top + 2));
        SetLowColor(ViewColor());
        draw_label(this, fLabel.c_str(), 8, baseline, true);
    }
}

void BBox::SetBorder(border_style border)
{
    if (border == fBorder)
        return;
    fBorder = border;
    Invalidate();
}

border_style BBox::Border() const
{
    return fBorder;
}

void BBox::SetLabel(const char* label)
{
    fLabel = label ? label : "";
    Invalidate();
}

const char* BBox::Label() const
{
    return fLabel.empty() ? nullptr : fLabel.c_str();
}

BRect BBox::InnerFrame() const
{
    BRect inner = Bounds();
    float border = fBorder == B_FANCY_BORDER ? 2 : (fBorder == B_PLAIN_BORDER ? 1 : 0);
    inner.InsetBy(border, border);
    if (!fLabel.empty()) {
        font_height fh;
        GetFontHeight(&fh);
        // The text height replaces the border inset at the top: 9 + 3 gives 13.
        inner.top = std::ceil(fh.ascent + fh.descent) + 1;
    }
    return inner;
}
