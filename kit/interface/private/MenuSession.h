#pragma once
// An open menu: its pop-up window and the tracking done on the thread of the
// window that holds the menu bar or menu field (the owner).
//
// The pop-up window runs on its own thread and only draws a copy of the
// items; every choice comes back to the owner as a message, so the items are
// touched only on the owner's thread.

#include <functional>
#include <string>
#include <vector>

#include "Messenger.h"
#include "Rect.h"

class BMenu;
class BMessageFilter;
class BView;

namespace kit_private
{

// What the pop-up draws of one item.
struct MenuEntry {
    std::string label;
    std::string shortcut;
    BRect frame; // pop-up window coordinates
    bool enabled = true;
    bool marked = false;
    bool separator = false;
};

// Messages between the owner and the pop-up ("index" int32; "session" int32
// tells apart the menus opened one after the other).
enum : uint32 {
    kMenuChosen = '_mCH',       // pop-up to owner: the item was chosen
    kMenuHighlighted = '_mHL',  // pop-up to owner: the pointer is over the item
    kMenuCloseRequest = '_mCL', // pop-up or owner's filter to owner: close the menu
    kMenuSetHighlight = '_mSH', // owner to pop-up
};

class MenuSession
{
public:
    explicit MenuSession(BView* owner);
    ~MenuSession();

    // Opens menu below (or at) screenLeftTop, at least minWidth wide.
    void Open(BMenu* menu, BPoint screenLeftTop, float minWidth, bool highlightFirst);
    void Close();
    bool IsOpen() const { return fMenu != nullptr; }
    BMenu* Menu() const { return fMenu; }
    BRect ScreenFrame() const { return fScreenFrame; }

    // Pointer events the owner gets while the button that opened the menu is held.
    void PointerMoved(BPoint screen);
    // True when the release chose an item (the menu is then closed).
    bool PointerReleased(BPoint screen);

    // Up, Down, Enter, Space and Escape; true when the key was used.
    bool KeyDown(char key);
    // Handles the owner's kMenu* messages; true when it was one.
    bool HandleMessage(BMessage* message);

    // Left and Right while the menu is open (a menu bar switches menus).
    std::function<void(int32 direction)> onSideways;
    // Called after the menu closed, however that happened.
    std::function<void()> onClosed;

    // The filter that the owner installs on its window while attached: it
    // closes the menu on presses elsewhere and on deactivation, and sends
    // keys to the open menu.
    BMessageFilter* CreateWindowFilter();

private:
    int32 EntryAt(BPoint screen) const;
    bool PointerNear() const;
    void SetHighlight(int32 index);
    void MoveHighlight(int32 direction);
    void Choose(int32 index);

    BView* fOwner;
    BMenu* fMenu;
    BMessenger fWindow;
    BRect fScreenFrame;
    std::vector<MenuEntry> fEntries;
    int32 fHighlight;
    int32 fToken;
};

} // namespace kit_private
