#pragma once
// A row of menu titles at the top of a window; each opens its menu.

#include <memory>

#include "Menu.h"

class BMessageFilter;

namespace kit_private
{
class MenuSession;
}

class BMenuBar : public BMenu
{
public:
    BMenuBar(BRect frame, const char* name,
             uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
             menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
    ~BMenuBar() override;

    // Becomes the window's key menu bar if it has none.
    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MessageReceived(BMessage* message) override;
    void GetPreferredSize(float* width, float* height) override;

    // Kit-internal: the index of the title whose menu is open, or -1.
    int32 OpenIndex() const;

private:
    int32 TitleAt(BPoint where) const;
    void OpenTitle(int32 index, bool pressHeld, bool selectFirst);
    void CloseMenu();

    std::unique_ptr<kit_private::MenuSession> fSession;
    BMessageFilter* fFilter;
    int32 fOpenIndex;
    bool fResizeToFit;
    bool fPressHeld;
};
