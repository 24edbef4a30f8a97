/*
 * Keeps one string and its alignment, and overrides only the attach, draw and preferred-size
 * hooks, so mouse and key input gets BView's handling.
 */
#pragma once
// A line of static text.

#include <string>

#include "View.h"

class BStringView : public BView
{
public:
    // Flags passed here replace the default, so a caller adding others must repeat B_WILL_DRAW.
    BStringView(BRect frame, const char* name, const char* text,
                uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
    ~BStringView() override;

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void GetPreferredSize(float* width, float* height) override;

    void SetText(const char* text);
    const char* Text() const;
    void SetAlignment(alignment flag);
    alignment Alignment() const;

private:
    // The view's own storage, separate from the caller's buffer.
    std::string fText;
    alignment fAlign;
};
