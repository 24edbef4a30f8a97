#pragma once
// A labelled frame that groups other views.

#include <string>

#include "View.h"

class BBox : public BView
{
public:
    BBox(BRect frame, const char* name = nullptr,
         uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
         uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
         border_style border = B_FANCY_BORDER);
    ~BBox() override;

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;

    virtual void SetBorder(border_style border);
    border_style Border() const;
    virtual void SetLabel(const char* label);
    const char* Label() const;

    // The part of the box inside its border and below its label.
    BRect InnerFrame() const;

private:
    std::string fLabel;
    border_style fBorder;
};
