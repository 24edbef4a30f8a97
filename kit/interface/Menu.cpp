/*
 * Keeps an ordered list of items, lays them out as a row or a column, draws them, and finds or
 * invokes them by label, command, mark or shortcut. Items point back to their menu through fSuper,
 * and a submenu points to the item that opens it through fSuperitem, so the menus form a tree.
 * Searches and shortcuts walk down that tree, while the enabled state and the owner window are
 * found by walking up it. List changes go through the indexed AddItem and RemoveItem, which keep
 * fSuper right and then call ItemChanged to refresh what is on screen.
 */
#include "Menu.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "InterfaceDefs.h"
#include "MenuItem.h"
#include "Window.h"
#include "private/ControlLook.h"

using namespace kit_private;

namespace
{

// Control is left out of the mask because InvokeShortcut turns it into Command before it compares
// modifiers.
constexpr uint32 kShortcutModifiers = B_COMMAND_KEY | B_SHIFT_KEY | B_OPTION_KEY;

} // namespace

BMenu::BMenu(const char* name, menu_layout layout)
    : BView(BRect(0, 0, 0, 0), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
      fSuperitem(nullptr), fOwnerView(nullptr), fLayout(layout), fEnabled(true), fRadioMode(false),
      fLabelFromMarked(false)
{
    SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
}

BMenu::~BMenu()
{
    // The menu owns its items. The back pointer is cleared before the delete, so a dying item no
    // longer refers to a menu that is walking its own list.
    for (BMenuItem* item : fItems) {
        item->fSuper = nullptr;
        delete item;
    }
}

void BMenu::AttachedToWindow()
{
    BView::AttachedToWindow();
    LayoutItems();
}

float BMenu::ItemHeight() const
{
    return line_height(this) + 6;
}

// Recomputes the item frames from scratch, so it can be called at any time. The first pass finds
// the widest label plus shortcut, since the items of a column share one width.
void BMenu::LayoutItems()
{
    float x = 0;
    float y = 0;
    float height = ItemHeight();
    float width = 0;
    for (BMenuItem* item : fItems)
        width = std::max(width, StringWidth(item->Label()) + 28 +
                                    StringWidth(item->ShortcutText().c_str()));
    for (BMenuItem* item : fItems) {
        if (fLayout == B_ITEMS_IN_ROW) {
            // Frame edges are inclusive, hence the -1. A label 40.3 wide gives w = 41 + 16 = 57,
            // so the first frame spans 0 to 56 and the next starts at 57.
            float w = std::ceil(StringWidth(item->Label())) + 16;
            item->fFrame = BRect(x, 0, x + w - 1, Bounds().Height());
            x += w;
        } else {
            float h = item->IsSeparator() ? 7 : height;
            item->fFrame = BRect(0, y, std::ceil(width), y + h - 1);
            y += h;
        }
    }
}

void BMenu::Draw(BRect)
{
    LayoutItems();
    for (BMenuItem* item : fItems) {
        BRect frame = item->Frame();
        if (item->IsSeparator()) {
            float mid = std::floor((frame.top + frame.bottom) / 2);
            SetHighColor(shadow_color());
            StrokeLine(BPoint(frame.left + 4, mid), BPoint(frame.right - 4, mid));
            continue;
        }
        SetLowColor(ViewColor());
        // In a row, 8 is half of the 16 that LayoutItems adds to a label's width, which centres
        // the text in its frame.
        draw_label(this, item->Label(), frame.left + (fLayout == B_ITEMS_IN_ROW ? 8 : 18),
                   centered_baseline(this, frame), item->IsEnabled());
    }
}

// Adds 1 to the inclusive right and bottom edges to get an extent. An empty column yields 0 by 0,
// while an empty row still has the height of one item. Either pointer may be null.
void BMenu::GetPreferredSize(float* width, float* height)
{
    LayoutItems();
    float w = 0;
    float h = fLayout == B_ITEMS_IN_ROW ? ItemHeight() : 0;
    for (BMenuItem* item : fItems) {
        w = std::max(w, item->Frame().right + 1);
        if (fLayout != B_ITEMS_IN_ROW)
            h = std::max(h, item->Frame().bottom + 1);
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

bool BMenu::AddItem(BMenuItem* item)
{
    return AddItem(item, CountItems());
}

// An index equal to the count appends. On success the menu takes ownership; on false the caller
// still owns the item. An item that already sits in a menu is refused, because two lists would
// otherwise delete it twice.
bool BMenu::AddItem(BMenuItem* item, int32 index)
{
    if (item == nullptr || item->fSuper != nullptr || index < 0 || index > CountItems())
        return false;
    fItems.insert(fItems.begin() + index, item);
    item->fSuper = this;
    // The item was marked while it had no menu, so the mark is applied again now that fSuper is
    // set.
    if (fRadioMode && item->IsMarked())
        item->SetMarked(true);
    ItemChanged(item);
    return true;
}

bool BMenu::AddItem(BMenu* submenu)
{
    return AddItem(submenu, CountItems());
}

bool BMenu::AddItem(BMenu* submenu, int32 index)
{
    if (submenu == nullptr || submenu->fSuperitem != nullptr)
        return false;
    // The submenu needs an item to carry it in the list. If adding fails, both links between the
    // two are cut before that item is deleted, so the submenu stays with the caller and can be
    // added elsewhere.
    auto* item = new BMenuItem(submenu);
    if (!AddItem(item, index)) {
        item->fSubmenu = nullptr;
        submenu->fSuperitem = nullptr;
        delete item;
        return false;
    }
    return true;
}

bool BMenu::AddSeparatorItem()
{
    return AddItem(new BSeparatorItem());
}

// Hands ownership to the caller. With fSuper cleared, the item can be added to a menu again.
BMenuItem* BMenu::RemoveItem(int32 index)
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    BMenuItem* item = fItems[index];
    fItems.erase(fItems.begin() + index);
    item->fSuper = nullptr;
    ItemChanged(nullptr);
    return item;
}

bool BMenu::RemoveItem(BMenuItem* item)
{
    int32 index = IndexOf(item);
    return index >= 0 && RemoveItem(index) != nullptr;
}

bool BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
    if (index < 0 || count < 0 || index + count > CountItems())
        return false;
    for (int32 i = 0; i < count; i++) {
        // The same index is used each time because later items move down. RemoveItems(2, 3) on six
        // items takes out those first at 2, 3 and 4. Without deleteItems the caller must already
        // hold pointers to them, as they are not returned.
        BMenuItem* item = RemoveItem(index);
        if (deleteItems)
            delete item;
    }
    return true;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    return fItems[index];
}

BMenu* BMenu::SubmenuAt(int32 index) const
{
    BMenuItem* item = ItemAt(index);
    return item ? item->Submenu() : nullptr;
}

int32 BMenu::CountItems() const
{
    return int32(fItems.size());
}

int32 BMenu::IndexOf(BMenuItem* item) const
{
    auto it = std::find(fItems.begin(), fItems.end(), item);
    return it == fItems.end() ? -1 : int32(it - fItems.begin());
}

int32 BMenu::IndexOf(BMenu* submenu) const
{
    for (size_t i = 0; i < fItems.size(); i++)
        if (fItems[i]->Submenu() == submenu)
            return int32(i);
    return -1;
}

// Searches depth first: an item, then its submenu, then the next item. A match deep in an early
// submenu therefore wins over a later item of this menu. The comparison is case-sensitive.
BMenuItem* BMenu::FindItem(const char* label) const
{
    if (label == nullptr)
        return nullptr;
    for (BMenuItem* item : fItems) {
        if (std::strcmp(item->Label(), label) == 0)
            return item;
        if (item->Submenu() != nullptr)
            if (BMenuItem* found = item->Submenu()->FindItem(label))
                return found;
    }
    return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
    for (BMenuItem* item : fItems) {
        if (item->Message() != nullptr && item->Command() == command)
            return item;
        if (item->Submenu() != nullptr)
            if (BMenuItem* found = item->Submenu()->FindItem(command))
                return found;
    }
    return nullptr;
}

BMenuItem* BMenu::FindMarked() const
{
    for (BMenuItem* item : fItems)
        if (item->IsMarked())
            return item;
    return nullptr;
}

// With nothing marked, this looks up null, which AddItem keeps out of the list, so the result is
// -1.
int32 BMenu::FindMarkedIndex() const
{
    return IndexOf(FindMarked());
}

// Goes on after a failure, so one bad item does not keep the rest from being set. The status
// returned is that of the last failure.
status_t BMenu::SetTargetForItems(BHandler* target)
{
    status_t result = B_OK;
    for (BMenuItem* item : fItems) {
        status_t status = item->SetTarget(target);
        if (status != B_OK)
            result = status;
    }
    return result;
}

status_t BMenu::SetTargetForItems(BMessenger messenger)
{
    status_t result = B_OK;
    for (BMenuItem* item : fItems) {
        status_t status = item->SetTarget(messenger);
        if (status != B_OK)
            result = status;
    }
    return result;
}

void BMenu::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    ItemChanged(nullptr);
}

// A disabled menu disables the submenus below it, however deep, without changing their own flags.
bool BMenu::IsEnabled() const
{
    if (!fEnabled)
        return false;
    BMenu* super = Supermenu();
    return super == nullptr || super->IsEnabled();
}

void BMenu::SetRadioMode(bool on)
{
    fRadioMode = on;
    if (!on)
        return;
    BMenuItem* marked = FindMarked();
    if (marked != nullptr)
        marked->SetMarked(true);
}

bool BMenu::IsRadioMode() const
{
    return fRadioMode;
}

// Needs radio mode, so turning it on turns that on too; turning it off leaves radio mode as it is.
// The ItemChanged call copies the current marked label to the superitem at once.
void BMenu::SetLabelFromMarked(bool on)
{
    fLabelFromMarked = on;
    if (on)
        SetRadioMode(true);
    ItemChanged(FindMarked());
}

bool BMenu::IsLabelFromMarked() const
{
    return fLabelFromMarked;
}

BMenu* BMenu::Supermenu() const
{
    return fSuperitem ? fSuperitem->Menu() : nullptr;
}
BMenuItem* BMenu::Superitem() const
{
    return fSuperitem;
}
menu_layout BMenu::Layout() const
{
    return fLayout;
}

// Accepts just direct items of this menu that are enabled. The mark is set before the invocation,
// so code run by the message finds the new choice in place.
void BMenu::ChooseItem(BMenuItem* item)
{
    if (item == nullptr || item->Menu() != this || !item->IsEnabled())
        return;
    if (fRadioMode)
        item->SetMarked(true);
    item->Invoke();
}

// Returns true once an item has matched. Key 3 becomes 3 + 96 = 99, which is 'c'. Submenus get the
// converted key, which the range test then leaves alone, and the original modifiers, from which
// they work out wanted again.
bool BMenu::InvokeShortcut(uint32 key, uint32 modifiers)
{
    // Ctrl with a letter may arrive as the control character itself.
    if (key >= 1 && key <= 26)
        key += 'a' - 1;
    key = uint32(std::tolower(int(key)));
    uint32 wanted = modifiers & kShortcutModifiers;
    if (modifiers & B_CONTROL_KEY)
        wanted |= B_COMMAND_KEY;
    for (BMenuItem* item : fItems) {
        // Skipping a disabled item also skips its whole submenu.
        if (!item->IsEnabled())
            continue;
        if (item->Submenu() != nullptr) {
            if (item->Submenu()->InvokeShortcut(key, modifiers))
                return true;
            continue;
        }
        uint32 itemModifiers;
        char shortcut = item->Shortcut(&itemModifiers);
        if (shortcut == 0 || uint32(std::tolower((unsigned char)shortcut)) != key)
            continue;
        // The masked modifiers must be equal, so Command+Shift+C does not trigger an item set to
        // Command+C.
        if ((itemModifiers & kShortcutModifiers) != wanted)
            continue;
        ChooseItem(item);
        return true;
    }
    return false;
}

// The root menu's own window comes first. A root that is not in a window falls back to the view
// set by SetOwnerView, such as a menu field.
BWindow* BMenu::OwnerWindow() const
{
    const BMenu* root = this;
    while (root->Supermenu() != nullptr)
        root = root->Supermenu();
    if (root->Window() != nullptr)
        return root->Window();
    return root->fOwnerView ? root->fOwnerView->Window() : nullptr;
}

void BMenu::SetOwnerView(BView* view)
{
    fOwnerView = view;
}
BView* BMenu::OwnerView() const
{
    return fOwnerView;
}

// Refreshes the menu itself, the view that owns it and the superitem's label. Pass null when no
// single item is concerned; the label step is then skipped.
void BMenu::ItemChanged(BMenuItem* item)
{
    if (Window() != nullptr) {
        LayoutItems();
        Invalidate();
    }
    if (fOwnerView != nullptr && fOwnerView->Window() != nullptr)
        fOwnerView->Invalidate();
    if (fLabelFromMarked && fSuperitem != nullptr && item != nullptr && item->IsMarked())
        fSuperitem->SetLabel(item->Label());
}
