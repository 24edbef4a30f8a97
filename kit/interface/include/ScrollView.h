#pragma once
// A frame around a target view with scroll bars beside it.

#include "ScrollBar.h"
#include "View.h"

class BScrollView : public BView
{
public:
    // The frame grows around the target's frame to make room for the border
    // and the bars; the target becomes a child of the scroll view.
    BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                uint32 flags = 0, bool horizontal = false, bool vertical = false,
                border_style border = B_FANCY_BORDER);
    ~BScrollView() override;

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;

    BScrollBar* ScrollBar(orientation direction) const;
    BView* Target() const;
    void SetBorder(border_style border);
    border_style Border() const;
    // Marks the border when the target has the keyboard focus.
    void SetBorderHighlighted(bool highlighted);
    bool IsBorderHighlighted() const;

private:
    static BRect FrameAround(BView* target, bool horizontal, bool vertical, border_style border);

    BView* fTarget;
    BScrollBar* fHorizontal;
    BScrollBar* fVertical;
    border_style fBorder;
    bool fHighlighted;
};
