/*
 * Draws a bar of titles and opens their submenus through a MenuSession. fOpenIndex holds the open
 * title, or -1, and fPressHeld tells whether the button that opened it is still down. Mouse and
 * key handlers use these two to choose between switching titles, passing input to the session and
 * closing. The session's onClosed callback resets both, so closing by any route that reports it
 * leaves the bar consistent. The session's window filter lives from attachment to detachment.
 */
#include "MenuBar.h"

#include <cmath>

#include "InterfaceDefs.h"
#include "MenuItem.h"
#include "MessageFilter.h"
#include "Window.h"
#include "private/ControlLook.h"
#include "private/MenuSession.h"

using namespace kit_private;

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout,
                   bool resizeToFit)
    : BMenu(name, layout), fSession(std::make_unique<MenuSession>(this)), fFilter(nullptr),
      fOpenIndex(-1), fResizeToFit(resizeToFit), fPressHeld(false)
{
    MoveTo(frame.LeftTop());
    ResizeTo(frame.Width(), frame.Height());
    SetResizingMode(resizingMode);
    SetFlags(B_WILL_DRAW | B_FRAME_EVENTS);
    fSession->onClosed = [this] {
        fOpenIndex = -1;
        fPressHeld = false;
        Invalidate();
    };
    // Moves from the open title to the next one in the given direction that is enabled and has a
    // submenu.
    fSession->onSideways = [this](int32 direction) {
        int32 count = CountItems();
        if (count == 0 || fOpenIndex < 0)
            return;
        int32 index = fOpenIndex;
        for (int32 step = 0; step < count; step++) {
            // Adding count keeps the operand from going negative: with 4 titles, going left from 0
            // gives (0 - 1 + 4) % 4 = 3. After count steps the loop is back at the starting title,
            // so it ends even if no other qualifies.
            index = (index + direction + count) % count;
            BMenuItem* item = ItemAt(index);
            if (item->Submenu() != nullptr && item->IsEnabled()) {
                OpenTitle(index, false, true);
                return;
            }
        }
    };
}

// Defined here because the session's unique_ptr needs the complete MenuSession type to delete it.
BMenuBar::~BMenuBar() = default;

void BMenuBar::AttachedToWindow()
{
    BMenu::AttachedToWindow();
    if (fResizeToFit) {
        // View sizes are one less than the pixels covered. An item height of 19.2 gives 20 + 2 =
        // 22 rows and a size of 21, the same as GetPreferredSize reports.
        float height = std::ceil(ItemHeight()) + 2;
        ResizeTo(Bounds().Width(), height - 1);
    }
    LayoutItems();
    // A bar drawn into a bitmap has no window to route keys from.
    if (Window() == nullptr)
        return;
    // The first bar attached becomes the key menu bar; later ones leave it in place.
    if (Window()->KeyMenuBar() == nullptr)
        Window()->SetKeyMenuBar(this);
    fFilter = fSession->CreateWindowFilter();
    Window()->AddCommonFilter(fFilter);
}

// The menu is closed before its filter goes. The bar deletes the filter itself, after taking it
// off the window, so the window is not left with a dangling pointer.
void BMenuBar::DetachedFromWindow()
{
    fSession->Close();
    if (fFilter != nullptr) {
        Window()->RemoveCommonFilter(fFilter);
        delete fFilter;
        fFilter = nullptr;
    }
    if (Window() != nullptr && Window()->KeyMenuBar() == this)
        Window()->SetKeyMenuBar(nullptr);
    BMenu::DetachedFromWindow();
}

void BMenuBar::Draw(BRect)
{
    BRect bounds = Bounds();
    rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
    SetHighColor(background);
    FillRect(bounds);
    SetHighColor(light_color());
    StrokeLine(bounds.LeftTop(), bounds.RightTop());
    SetHighColor(tint_color_by(background, 0.6f));
    StrokeLine(bounds.LeftBottom(), bounds.RightBottom());
    LayoutItems();
    for (int32 i = 0; i < CountItems(); i++) {
        BMenuItem* item = ItemAt(i);
        BRect frame = item->Frame();
        // Titles fill the bar's height except for the light line at the top and the dark one at
        // the bottom.
        frame.bottom = bounds.bottom - 1;
        frame.top = bounds.top + 1;
        rgb_color face = background;
        if (i == fOpenIndex) {
            face = ui_color(B_MENU_SELECTED_BACKGROUND_COLOR);
            SetHighColor(face);
            FillRect(frame);
        }
        rgb_color text =
            ui_color(i == fOpenIndex ? B_MENU_SELECTED_ITEM_TEXT_COLOR : B_MENU_ITEM_TEXT_COLOR);
        if (!item->IsEnabled())
            text = mix_color(text, face, 0.6f);
        SetLowColor(face);
        SetHighColor(text);
        DrawString(item->Label(), BPoint(frame.left + 8, centered_baseline(this, frame)));
    }
}

void BMenuBar::GetPreferredSize(float* width, float* height)
{
    BMenu::GetPreferredSize(width, height);
    if (height)
        *height = std::ceil(ItemHeight()) + 1;
}

// Once the point is inside the bar just x is compared, so the rows above and below a title's text
// count as part of it. Space beyond the last title gives -1.
int32 BMenuBar::TitleAt(BPoint where) const
{
    if (!Bounds().Contains(where))
        return -1;
    for (int32 i = 0; i < CountItems(); i++) {
        BRect frame = ItemAt(i)->Frame();
        if (where.x >= frame.left && where.x <= frame.right)
            return i;
    }
    return -1;
}

void BMenuBar::OpenTitle(int32 index, bool pressHeld, bool highlightFirst)
{
    BMenuItem* item = ItemAt(index);
    if (item == nullptr || item->Submenu() == nullptr || !item->IsEnabled())
        return;
    BRect frame = item->Frame();
    BPoint screen = ConvertToScreen(BPoint(frame.left, Bounds().bottom + 1));
    fSession->Open(item->Submenu(), screen, 0, highlightFirst);
    // Set after Open, so that an onClosed call made while replacing another menu could not wipe
    // the new values.
    fOpenIndex = index;
    fPressHeld = pressHeld;
    Invalidate();
}

void BMenuBar::CloseMenu()
{
    fSession->Close();
}

int32 BMenuBar::OpenIndex() const
{
    return fOpenIndex;
}

void BMenuBar::MouseDown(BPoint where)
{
    int32 index = TitleAt(where);
    if (index < 0)
        return;
    if (index == fOpenIndex) {
        CloseMenu();
        return;
    }
    BMenuItem* item = ItemAt(index);
    if (!item->IsEnabled())
        return;
    // Keeps pointer events coming to the bar while the button is down, even when the pointer
    // leaves it for the open menu.
    SetMouseEventMask(B_POINTER_EVENTS);
    // A title without a submenu acts as a button: an open menu is closed, then the item is chosen
    // on the press.
    if (item->Submenu() == nullptr) {
        CloseMenu();
        ChooseItem(item);
        return;
    }
    OpenTitle(index, true, false);
}

// With a menu open, moving onto another title that has a submenu switches to it and keeps the
// press state. Other movement reaches the session just while the button is held.
void BMenuBar::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (fOpenIndex < 0)
        return;
    int32 index = TitleAt(where);
    if (index >= 0 && index != fOpenIndex && ItemAt(index)->Submenu() != nullptr) {
        OpenTitle(index, fPressHeld, false);
        return;
    }
    if (fPressHeld)
        fSession->PointerMoved(ConvertToScreen(where));
}

void BMenuBar::MouseUp(BPoint where)
{
    if (!fPressHeld || fOpenIndex < 0)
        return;
    // Cleared before the session sees the release, so later moves between titles no longer count
    // as a drag.
    fPressHeld = false;
    // A click on a title leaves its menu open; a release elsewhere ends it.
    if (fSession->PointerReleased(ConvertToScreen(where)))
        return;
    if (TitleAt(where) < 0)
        CloseMenu();
}

void BMenuBar::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes == 1 && fOpenIndex >= 0 && fSession->KeyDown(bytes[0]))
        return;
    BMenu::KeyDown(bytes, numBytes);
}

void BMenuBar::MessageReceived(BMessage* message)
{
    if (fSession->HandleMessage(message))
        return;
    BMenu::MessageReceived(message);
}
