#include "private/MenuSession.h"

#include <algorithm>
#include <cmath>

#include "AppDefs.h"
#include "Display.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuItem.h"
#include "MessageFilter.h"
#include "Screen.h"
#include "View.h"
#include "Window.h"
#include "private/ControlLook.h"

namespace kit_private
{

namespace
{

// On a close request: keep the menu while the pointer is over it or over the
// owner's window (focus moving between the two is no reason to close).
constexpr const char* kUnlessPointerNear = "unless_pointer_near";
constexpr float kMarkWidth = 18;
constexpr float kShortcutGap = 24;
constexpr float kRightPad = 10;
constexpr float kSeparatorHeight = 7;

class MenuPopupView : public BView
{
public:
    MenuPopupView(BRect frame, std::vector<MenuEntry> entries, BMessenger owner, int32 highlight,
                  int32 token)
        : BView(frame, "menu", B_FOLLOW_ALL, B_WILL_DRAW), fEntries(std::move(entries)),
          fOwner(owner), fHighlight(highlight), fToken(token)
    {
        SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
    }

    void Draw(BRect) override
    {
        BRect bounds = Bounds();
        rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
        SetHighColor(background);
        FillRect(bounds);
        for (size_t i = 0; i < fEntries.size(); i++)
            DrawEntry(fEntries[i], int32(i) == fHighlight);
        SetHighColor(tint_color_by(background, 0.5f));
        StrokeRect(bounds);
    }

    void MouseMoved(BPoint where, uint32, const BMessage*) override
    {
        int32 index = EntryAt(where);
        if (index != fHighlight) {
            SetHighlight(index);
            BMessage notice(kMenuHighlighted);
            notice.AddInt32("index", index);
            notice.AddInt32("session", fToken);
            fOwner.SendMessage(&notice);
        }
    }

    void MouseUp(BPoint where) override
    {
        int32 index = EntryAt(where);
        if (index < 0)
            return;
        BMessage chosen(kMenuChosen);
        chosen.AddInt32("index", index);
        chosen.AddInt32("session", fToken);
        fOwner.SendMessage(&chosen);
    }

    void KeyDown(const char* bytes, int32 numBytes) override
    {
        if (numBytes == 1 && bytes[0] == B_ESCAPE) {
            BMessage close(kMenuCloseRequest);
            close.AddInt32("session", fToken);
            fOwner.SendMessage(&close);
            return;
        }
        BView::KeyDown(bytes, numBytes);
    }

    void MessageReceived(BMessage* message) override
    {
        int32 index;
        if (message->what == kMenuSetHighlight && message->FindInt32("index", &index) == B_OK) {
            SetHighlight(index);
            return;
        }
        BView::MessageReceived(message);
    }

private:
    int32 EntryAt(BPoint where) const
    {
        for (size_t i = 0; i < fEntries.size(); i++) {
            const MenuEntry& e = fEntries[i];
            if (e.frame.Contains(where))
                return e.separator || !e.enabled ? -1 : int32(i);
        }
        return -1;
    }

    void SetHighlight(int32 index)
    {
        if (index == fHighlight)
            return;
        if (fHighlight >= 0 && fHighlight < int32(fEntries.size()))
            Invalidate(fEntries[fHighlight].frame);
        fHighlight = index;
        if (index >= 0 && index < int32(fEntries.size()))
            Invalidate(fEntries[index].frame);
    }

    void DrawEntry(const MenuEntry& e, bool highlighted)
    {
        rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
        if (e.separator) {
            float y = std::floor((e.frame.top + e.frame.bottom) / 2);
            SetHighColor(tint_color_by(background, 0.7f));
            StrokeLine(BPoint(e.frame.left + 4, y), BPoint(e.frame.right - 4, y));
            SetHighColor(light_color());
            StrokeLine(BPoint(e.frame.left + 4, y + 1), BPoint(e.frame.right - 4, y + 1));
            return;
        }
        rgb_color face = highlighted ? ui_color(B_MENU_SELECTED_BACKGROUND_COLOR) : background;
        SetHighColor(face);
        FillRect(e.frame);
        SetLowColor(face);
        rgb_color text =
            ui_color(highlighted ? B_MENU_SELECTED_ITEM_TEXT_COLOR : B_MENU_ITEM_TEXT_COLOR);
        if (!e.enabled)
            text = mix_color(text, face, 0.6f);
        SetHighColor(text);
        float baseline = centered_baseline(this, e.frame);
        if (e.marked) {
            float x = e.frame.left + 5;
            float y = baseline - 4;
            SetPenSize(2);
            StrokeLine(BPoint(x, y), BPoint(x + 3, y + 3));
            StrokeLine(BPoint(x + 3, y + 3), BPoint(x + 9, y - 4));
            SetPenSize(1);
        }
        DrawString(e.label.c_str(), BPoint(e.frame.left + kMarkWidth, baseline));
        if (!e.shortcut.empty()) {
            float w = StringWidth(e.shortcut.c_str());
            DrawString(e.shortcut.c_str(), BPoint(e.frame.right - kRightPad - w, baseline));
        }
    }

    std::vector<MenuEntry> fEntries;
    BMessenger fOwner;
    int32 fHighlight;
    int32 fToken;
};

class MenuPopupWindow : public BWindow
{
public:
    MenuPopupWindow(BRect frame, std::vector<MenuEntry> entries, BMessenger owner, int32 highlight,
                    int32 token)
        : BWindow(frame, "menu", B_NO_BORDER_WINDOW_LOOK, B_FLOATING_ALL_WINDOW_FEEL,
                  B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_RESIZABLE |
                      B_AVOID_FOCUS | B_WILL_ACCEPT_FIRST_CLICK),
          fOwner(owner), fToken(token)
    {
        fView = new MenuPopupView(Bounds(), std::move(entries), owner, highlight, token);
        AddChild(fView);
    }

    void MessageReceived(BMessage* message) override
    {
        if (message->what == kMenuSetHighlight) {
            fView->MessageReceived(message);
            return;
        }
        BWindow::MessageReceived(message);
    }

    // A display may give the pop-up the focus; losing it again means the
    // user went elsewhere.
    void WindowActivated(bool active) override
    {
        BWindow::WindowActivated(active);
        if (active)
            return;
        BMessage close(kMenuCloseRequest);
        close.AddBool(kUnlessPointerNear, true);
        close.AddInt32("session", fToken);
        fOwner.SendMessage(&close);
    }

private:
    MenuPopupView* fView;
    BMessenger fOwner;
    int32 fToken;
};

class MenuWindowFilter : public BMessageFilter
{
public:
    MenuWindowFilter(MenuSession* session, BView* owner)
        : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE), fSession(session), fOwner(owner)
    {
    }

    filter_result Filter(BMessage* message, BHandler**) override
    {
        if (!fSession->IsOpen())
            return B_DISPATCH_MESSAGE;
        switch (message->what) {
        case B_KEY_DOWN: {
            const char* bytes = nullptr;
            if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr ||
                bytes[0] == '\0' || bytes[1] != '\0')
                return B_DISPATCH_MESSAGE;
            if (fSession->KeyDown(bytes[0]))
                return B_SKIP_MESSAGE;
            if ((bytes[0] == B_LEFT_ARROW || bytes[0] == B_RIGHT_ARROW) && fSession->onSideways) {
                fSession->onSideways(bytes[0] == B_LEFT_ARROW ? -1 : 1);
                return B_SKIP_MESSAGE;
            }
            // Other keys (shortcuts included) close the menu first.
            fOwner->Window()->PostMessage(kMenuCloseRequest, fOwner);
            return B_DISPATCH_MESSAGE;
        }
        case B_MOUSE_DOWN: {
            BPoint screen;
            if (message->FindPoint("screen_where", &screen) != B_OK)
                return B_DISPATCH_MESSAGE;
            if (!fOwner->Bounds().Contains(fOwner->ConvertFromScreen(screen)))
                fOwner->Window()->PostMessage(kMenuCloseRequest, fOwner);
            return B_DISPATCH_MESSAGE;
        }
        case B_WINDOW_ACTIVATED: {
            bool active = true;
            if (message->FindBool("active", &active) != B_OK || active)
                return B_DISPATCH_MESSAGE;
            BMessage close(kMenuCloseRequest);
            close.AddBool(kUnlessPointerNear, true);
            fOwner->Window()->PostMessage(&close, fOwner);
            return B_DISPATCH_MESSAGE;
        }
        }
        return B_DISPATCH_MESSAGE;
    }

private:
    MenuSession* fSession;
    BView* fOwner;
};

} // namespace

MenuSession::MenuSession(BView* owner) : fOwner(owner), fMenu(nullptr), fHighlight(-1), fToken(0) {}

MenuSession::~MenuSession()
{
    onClosed = nullptr;
    Close();
}

BMessageFilter* MenuSession::CreateWindowFilter()
{
    return new MenuWindowFilter(this, fOwner);
}

void MenuSession::Open(BMenu* menu, BPoint screenLeftTop, float minWidth, bool highlightFirst)
{
    Close();
    if (menu == nullptr || fOwner->Window() == nullptr)
        return;
    fMenu = menu;
    fEntries.clear();
    float itemHeight = line_height(fOwner) + 6;
    float labelWidth = 0;
    float shortcutWidth = 0;
    for (int32 i = 0; i < menu->CountItems(); i++) {
        BMenuItem* item = menu->ItemAt(i);
        MenuEntry e;
        e.separator = item->IsSeparator();
        e.label = item->Label();
        e.shortcut = item->ShortcutText();
        e.enabled = item->IsEnabled() && !e.separator;
        e.marked = item->IsMarked();
        labelWidth = std::max(labelWidth, fOwner->StringWidth(e.label.c_str()));
        shortcutWidth = std::max(shortcutWidth, fOwner->StringWidth(e.shortcut.c_str()));
        fEntries.push_back(e);
    }
    float width = kMarkWidth + labelWidth + kRightPad;
    if (shortcutWidth > 0)
        width += kShortcutGap + shortcutWidth;
    width = std::ceil(std::max(width, minWidth));
    float y = 1;
    for (MenuEntry& e : fEntries) {
        float h = e.separator ? kSeparatorHeight : itemHeight;
        e.frame = BRect(1, y, width, y + h - 1);
        y += h;
    }
    float height = std::max(y, 4.0f);
    BRect frame(screenLeftTop.x, screenLeftTop.y, screenLeftTop.x + width + 1,
                screenLeftTop.y + height);
    BRect screen = BScreen().Frame();
    if (frame.bottom > screen.bottom)
        frame.OffsetBy(0, std::max(screen.top - frame.top, screen.bottom - frame.bottom));
    if (frame.right > screen.right)
        frame.OffsetBy(std::max(screen.left - frame.left, screen.right - frame.right), 0);
    fScreenFrame = frame;
    fHighlight = -1;
    if (highlightFirst) {
        for (size_t i = 0; i < fEntries.size() && fHighlight < 0; i++)
            if (fEntries[i].enabled)
                fHighlight = int32(i);
    }
    fToken++;
    auto* window = new MenuPopupWindow(frame, fEntries, BMessenger(fOwner), fHighlight, fToken);
    fWindow = BMessenger(window);
    window->Show();
}

void MenuSession::Close()
{
    if (fMenu == nullptr)
        return;
    fMenu = nullptr;
    fEntries.clear();
    fHighlight = -1;
    fWindow.SendMessage(B_QUIT_REQUESTED);
    fWindow = BMessenger();
    if (onClosed)
        onClosed();
}

bool MenuSession::PointerNear() const
{
    Display* shown = display();
    if (shown == nullptr)
        return false;
    BPoint pointer;
    uint32 buttons = 0;
    shown->GetPointer(&pointer, &buttons);
    return fScreenFrame.Contains(pointer) ||
           (fOwner->Window() != nullptr && fOwner->Window()->Frame().Contains(pointer));
}

int32 MenuSession::EntryAt(BPoint screen) const
{
    BPoint local(screen.x - fScreenFrame.left, screen.y - fScreenFrame.top);
    for (size_t i = 0; i < fEntries.size(); i++) {
        const MenuEntry& e = fEntries[i];
        if (e.frame.Contains(local))
            return e.enabled ? int32(i) : -1;
    }
    return -1;
}

void MenuSession::SetHighlight(int32 index)
{
    if (index == fHighlight)
        return;
    fHighlight = index;
    BMessage set(kMenuSetHighlight);
    set.AddInt32("index", index);
    fWindow.SendMessage(&set);
}

void MenuSession::MoveHighlight(int32 direction)
{
    int32 count = int32(fEntries.size());
    if (count == 0)
        return;
    int32 index = fHighlight;
    for (int32 step = 0; step < count; step++) {
        if (index < 0)
            index = direction > 0 ? 0 : count - 1;
        else
            index = (index + direction + count) % count;
        if (fEntries[index].enabled) {
            SetHighlight(index);
            return;
        }
    }
}

void MenuSession::PointerMoved(BPoint screen)
{
    if (!IsOpen())
        return;
    if (fScreenFrame.Contains(screen))
        SetHighlight(EntryAt(screen));
}

bool MenuSession::PointerReleased(BPoint screen)
{
    if (!IsOpen() || !fScreenFrame.Contains(screen))
        return false;
    int32 index = EntryAt(screen);
    if (index < 0)
        return false;
    Choose(index);
    return true;
}

bool MenuSession::KeyDown(char key)
{
    if (!IsOpen())
        return false;
    switch (key) {
    case B_UP_ARROW:
        MoveHighlight(-1);
        return true;
    case B_DOWN_ARROW:
        MoveHighlight(1);
        return true;
    case B_ENTER:
    case B_SPACE:
        if (fHighlight >= 0)
            Choose(fHighlight);
        else
            Close();
        return true;
    case B_ESCAPE:
        Close();
        return true;
    }
    return false;
}

void MenuSession::Choose(int32 index)
{
    BMenu* menu = fMenu;
    BMenuItem* item = menu ? menu->ItemAt(index) : nullptr;
    Close();
    if (item != nullptr && item->IsEnabled() && !item->IsSeparator())
        menu->ChooseItem(item);
}

bool MenuSession::HandleMessage(BMessage* message)
{
    int32 index = -1;
    int32 token = fToken;
    message->FindInt32("session", &token);
    bool current = IsOpen() && token == fToken;
    switch (message->what) {
    case kMenuChosen:
        if (current && message->FindInt32("index", &index) == B_OK)
            Choose(index);
        return true;
    case kMenuHighlighted:
        if (current && message->FindInt32("index", &index) == B_OK)
            fHighlight = index;
        return true;
    case kMenuCloseRequest:
        if (current && !(message->HasField(kUnlessPointerNear) && PointerNear()))
            Close();
        return true;
    }
    return false;
}

} // namespace kit_private
