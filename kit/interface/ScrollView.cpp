/*
 * Wraps a target view in a border with optional scroll bars. The constructor computes the outer
 * frame, places the target and bars inside it as children, and finally tells the target about its
 * new container. After that the class only paints the border, plain or highlighted, and hands out
 * its parts.
 */
#include "ScrollView.h"

#include "InterfaceDefs.h"
#include "private/ControlLook.h"

using namespace kit_private;

namespace
{

float border_width(border_style border)
{
    switch (border) {
    case B_FANCY_BORDER:
        return 2;
    case B_PLAIN_BORDER:
        return 1;
    case B_NO_BORDER:
        break;
    }
    return 0;
}

} // namespace

// This is evaluated while the BView base is being constructed, so it works from its arguments
// alone. It reads the target's frame before the constructor moves the target.
BRect BScrollView::FrameAround(BView* target, bool horizontal, bool vertical, border_style border)
{
    BRect frame = target ? target->Frame() : BRect(0, 0, 0, 0);
    float inset = border_width(border);
    // A negative inset grows the frame on all sides; a fancy border adds 2 on each, so 4 in width
    // and height.
    frame.InsetBy(-inset, -inset);
    if (vertical)
        frame.right += B_V_SCROLL_BAR_WIDTH;
    if (horizontal)
        frame.bottom += B_H_SCROLL_BAR_HEIGHT;
    return frame;
}

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
                         bool horizontal, bool vertical, border_style border)
    : BView(FrameAround(target, horizontal, vertical, border), name, resizingMode,
            flags | B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(target), fHorizontal(nullptr), fVertical(nullptr), fBorder(border),
      fHighlighted(false)
{
    SetViewColor(panel_color());
    float inset = border_width(border);
    BRect bounds = Bounds();
    if (target != nullptr) {
        // From here on the target's position is relative to the scroll view, just inside the
        // border.
        target->MoveTo(inset, inset);
        AddChild(target);
    }
    float contentRight = bounds.right - inset - (vertical ? B_V_SCROLL_BAR_WIDTH : 0);
    float contentBottom = bounds.bottom - inset - (horizontal ? B_H_SCROLL_BAR_HEIGHT : 0);
    // The bars overlap the border by one pixel so that their outlines join it.
    if (vertical) {
        BRect frame(contentRight + 1, inset - 1, bounds.right - inset + 1, contentBottom + 1);
        // The bars start with the range 0 to 0, so they are drawn inactive and ignore the mouse
        // until SetRange gives them something to scroll.
        fVertical = new BScrollBar(frame, "_VSB_", target, 0, 0, B_VERTICAL);
        AddChild(fVertical);
    }
    if (horizontal) {
        BRect frame(inset - 1, contentBottom + 1, contentRight + 1, bounds.bottom - inset + 1);
        fHorizontal = new BScrollBar(frame, "_HSB_", target, 0, 0, B_HORIZONTAL);
        AddChild(fHorizontal);
    }
    // This comes last so that the target can already find its bars through ScrollBar.
    if (target != nullptr)
        target->TargetedByScrollView(this);
}

BScrollView::~BScrollView() = default;

void BScrollView::AttachedToWindow()
{
    // The parent's colour replaces the panel colour set in the constructor, so the view blends in
    // with its surroundings.
    if (Parent() != nullptr)
        SetViewColor(Parent()->ViewColor());
    BView::AttachedToWindow();
}

void BScrollView::Draw(BRect)
{
    BRect bounds = Bounds();
    if (fBorder == B_NO_BORDER)
        return;
    if (fHighlighted) {
        draw_focus_frame(this, bounds);
        // A fancy border is two pixels wide, so the highlight needs a second ring.
        if (fBorder == B_FANCY_BORDER)
            draw_focus_frame(this, bounds.InsetByCopy(1, 1));
        return;
    }
    if (fBorder == B_FANCY_BORDER) {
        draw_sunken_frame(this, bounds);
        SetHighColor(tint_color_by(panel_color(), 0.45f));
        StrokeRect(bounds.InsetByCopy(1, 1));
    } else {
        SetHighColor(tint_color_by(panel_color(), 0.45f));
        StrokeRect(bounds);
    }
}

BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
    // The result is null if that bar was not requested at construction.
    return direction == B_VERTICAL ? fVertical : fHorizontal;
}

BView* BScrollView::Target() const
{
    return fTarget;
}

void BScrollView::SetBorder(border_style border)
{
    // Only the painting changes; the frame and the children stay where the constructor put them.
    fBorder = border;
    Invalidate();
}

border_style BScrollView::Border() const
{
    return fBorder;
}

void BScrollView::SetBorderHighlighted(bool highlighted)
{
    if (highlighted == fHighlighted)
        return;
    fHighlighted = highlighted;
    Invalidate();
}

bool BScrollView::IsBorderHighlighted() const
{
    return fHighlighted;
}
