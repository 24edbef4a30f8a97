/*
 * Holds the state of one menu entry and turns its activation into a message. Changes to the label,
 * the enabled state and the mark are reported to the containing menu through ItemChanged. Whether
 * an item counts as enabled depends on its own flag, its submenu and the menu around it, and
 * Invoke checks that combined answer before it sends a stamped copy of the message.
 */
#include "MenuItem.h"

#include <cctype>

#include "InterfaceDefs.h"
#include "Menu.h"
#include "OS.h"
#include "Window.h"

// B_COMMAND_KEY is added to whatever modifiers come with a shortcut; without a shortcut the
// modifiers are dropped.
BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
    : BInvoker(message, nullptr), fLabel(label ? label : ""), fSubmenu(nullptr), fSuper(nullptr),
      fShortcut(shortcut), fModifiers(shortcut ? (modifiers | B_COMMAND_KEY) : 0), fEnabled(true),
      fMarked(false), fSeparator(false)
{
}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
    : BInvoker(message, nullptr), fLabel(submenu && submenu->Name() ? submenu->Name() : ""),
      fSubmenu(submenu), fSuper(nullptr), fShortcut(0), fModifiers(0), fEnabled(true),
      fMarked(false), fSeparator(false)
{
    if (submenu != nullptr)
        submenu->fSuperitem = this;
}

BMenuItem::BMenuItem(bool separator)
    : BInvoker(), fSubmenu(nullptr), fSuper(nullptr), fShortcut(0), fModifiers(0),
      fEnabled(!separator), fMarked(false), fSeparator(separator)
{
}

BMenuItem::~BMenuItem()
{
    // The item owns its submenu, so the menu must not be deleted separately while it is still
    // attached here.
    delete fSubmenu;
}

void BMenuItem::SetLabel(const char* label)
{
    fLabel = label ? label : "";
    if (fSuper != nullptr)
        fSuper->ItemChanged(this);
}

const char* BMenuItem::Label() const
{
    return fLabel.c_str();
}

void BMenuItem::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    if (fSuper != nullptr)
        fSuper->ItemChanged(this);
}

bool BMenuItem::IsEnabled() const
{
    if (fSubmenu != nullptr && !fSubmenu->IsEnabled())
        return false;
    return fEnabled && (fSuper == nullptr || fSuper->IsEnabled());
}

void BMenuItem::SetMarked(bool marked)
{
    // This runs before the equality test below, so marking an item that is already marked still
    // clears the others. Their flags are cleared directly, with one ItemChanged for each item that
    // really changes.
    if (marked && fSuper != nullptr && fSuper->IsRadioMode()) {
        for (int32 i = 0; i < fSuper->CountItems(); i++) {
            BMenuItem* other = fSuper->ItemAt(i);
            if (other != this && other->fMarked) {
                other->fMarked = false;
                fSuper->ItemChanged(other);
            }
        }
    }
    if (marked == fMarked)
        return;
    fMarked = marked;
    if (fSuper != nullptr)
        fSuper->ItemChanged(this);
}

bool BMenuItem::IsMarked() const
{
    return fMarked;
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
    fShortcut = shortcut;
    fModifiers = shortcut ? (modifiers | B_COMMAND_KEY) : 0;
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
    if (modifiers)
        *modifiers = fModifiers;
    return fShortcut;
}

std::string BMenuItem::ShortcutText() const
{
    if (fShortcut == 0)
        return std::string();
    std::string text;
    // Command and Control share one prefix, so having both set still gives a single "Ctrl+". The
    // shortcut 's' with Command and Shift becomes "Ctrl+Shift+S".
    if (fModifiers & (B_COMMAND_KEY | B_CONTROL_KEY))
        text += "Ctrl+";
    if (fModifiers & B_OPTION_KEY)
        text += "Alt+";
    if (fModifiers & B_SHIFT_KEY)
        text += "Shift+";
    // The cast matters because toupper is undefined for negative char values.
    text += char(std::toupper((unsigned char)fShortcut));
    return text;
}

BMenu* BMenuItem::Submenu() const
{
    return fSubmenu;
}
BMenu* BMenuItem::Menu() const
{
    return fSuper;
}
BRect BMenuItem::Frame() const
{
    return fFrame;
}
bool BMenuItem::IsSeparator() const
{
    return fSeparator;
}

status_t BMenuItem::Invoke(BMessage* message)
{
    BMessage* model = message ? message : Message();
    if (model == nullptr)
        return B_BAD_VALUE;
    if (!IsEnabled())
        return B_NOT_ALLOWED;
    // Stamping a copy keeps the model message unchanged, so repeated invocations do not pile up
    // "when", "source" and "index" entries in it.
    BMessage copy(*model);
    copy.AddInt64("when", system_time());
    copy.AddPointer("source", this);
    copy.AddInt32("index", fSuper ? fSuper->IndexOf(this) : -1);
    // With no target set, the message goes to the window that owns the menu; an item outside a
    // menu has no such window and fails.
    if (Target() == nullptr && !Messenger().IsValid()) {
        BWindow* window = fSuper ? fSuper->OwnerWindow() : nullptr;
        if (window == nullptr)
            return B_BAD_HANDLER;
        return window->PostMessage(&copy);
    }
    return BInvoker::Invoke(&copy);
}

BSeparatorItem::BSeparatorItem() : BMenuItem(true) {}

BSeparatorItem::~BSeparatorItem() = default;

// A separator is constructed disabled, and ignoring this call keeps it that way.
void BSeparatorItem::SetEnabled(bool) {}
