#pragma once
// A list of menu items. A menu shown in a menu bar or a menu field opens as a
// pop-up window of its own; the items' messages are sent from the thread of
// the window that holds the bar or the field.

#include <vector>

#include "Messenger.h"
#include "View.h"

class BMenuItem;

enum menu_layout {
    B_ITEMS_IN_ROW,
    B_ITEMS_IN_COLUMN,
    B_ITEMS_IN_MATRIX,
};

class BMenu : public BView
{
public:
    explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
    // Deletes the items (and with them their submenus).
    ~BMenu() override;

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void GetPreferredSize(float* width, float* height) override;

    // The menu owns its items.
    bool AddItem(BMenuItem* item);
    bool AddItem(BMenuItem* item, int32 index);
    bool AddItem(BMenu* submenu);
    bool AddItem(BMenu* submenu, int32 index);
    bool AddSeparatorItem();
    // Removed items are not deleted.
    BMenuItem* RemoveItem(int32 index);
    bool RemoveItem(BMenuItem* item);
    bool RemoveItems(int32 index, int32 count, bool deleteItems = false);

    BMenuItem* ItemAt(int32 index) const;
    BMenu* SubmenuAt(int32 index) const;
    int32 CountItems() const;
    int32 IndexOf(BMenuItem* item) const;
    int32 IndexOf(BMenu* submenu) const;
    BMenuItem* FindItem(const char* label) const;
    BMenuItem* FindItem(uint32 command) const;
    BMenuItem* FindMarked() const;
    int32 FindMarkedIndex() const;

    status_t SetTargetForItems(BHandler* target);
    status_t SetTargetForItems(BMessenger messenger);

    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;
    // One item marked at a time; choosing an item marks it.
    virtual void SetRadioMode(bool on);
    bool IsRadioMode() const;
    // A menu field (or a submenu's item) shows the marked item's label.
    virtual void SetLabelFromMarked(bool on);
    bool IsLabelFromMarked() const;

    BMenu* Supermenu() const;
    BMenuItem* Superitem() const;
    menu_layout Layout() const;

    // Kit-internal: the enabled item whose shortcut is key with these
    // modifiers, searched through the submenus; the window routes its
    // Command (Ctrl) keys here. Returns whether an item was invoked.
    bool InvokeShortcut(uint32 key, uint32 modifiers);
    // Kit-internal: the user chose the item: a radio-mode menu marks it, then
    // the item is invoked.
    void ChooseItem(BMenuItem* item);
    // Kit-internal: the window whose thread sends the items' messages and
    // which is their default target.
    BWindow* OwnerWindow() const;
    // Kit-internal: the view that shows this menu's choice (a menu field).
    void SetOwnerView(BView* view);
    BView* OwnerView() const;
    // Kit-internal: the item was marked or its label changed.
    void ItemChanged(BMenuItem* item);

protected:
    // The frames of the items laid out in this menu's own view.
    void LayoutItems();
    float ItemHeight() const;

private:
    friend class BMenuItem;

    std::vector<BMenuItem*> fItems;
    BMenuItem* fSuperitem;
    BView* fOwnerView;
    menu_layout fLayout;
    bool fEnabled;
    bool fRadioMode;
    bool fLabelFromMarked;
};
