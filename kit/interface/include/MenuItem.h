#pragma once
// One entry of a menu: a label with a message, or a label that opens a submenu.
// BSeparatorItem is a line between groups of entries.

#include <string>

#include "Invoker.h"
#include "Rect.h"

class BMenu;

class BMenuItem : public BInvoker
{
public:
    // A shortcut without modifiers means Command (Ctrl) plus the key.
    BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
    // The item owns the submenu; its label is the submenu's name.
    explicit BMenuItem(BMenu* submenu, BMessage* message = nullptr);
    ~BMenuItem() override;

    virtual void SetLabel(const char* label);
    const char* Label() const;
    // An item of a disabled menu is disabled too.
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;
    // In a radio-mode menu marking one item unmarks the others.
    virtual void SetMarked(bool marked);
    bool IsMarked() const;
    virtual void SetShortcut(char shortcut, uint32 modifiers);
    char Shortcut(uint32* modifiers = nullptr) const;
    // "Ctrl+Q" and the like; empty without a shortcut.
    std::string ShortcutText() const;

    BMenu* Submenu() const;
    BMenu* Menu() const;
    // In the coordinates of the menu that shows the item.
    BRect Frame() const;
    bool IsSeparator() const;

    // Sends a copy of message (or of the model message) with "when",
    // "source" and "index". Without a target the window of the menu bar or
    // menu field that shows the menu receives it.
    status_t Invoke(BMessage* message = nullptr) override;

protected:
    explicit BMenuItem(bool separator);

private:
    friend class BMenu;

    std::string fLabel;
    BMenu* fSubmenu;
    BMenu* fSuper;
    char fShortcut;
    uint32 fModifiers;
    bool fEnabled;
    bool fMarked;
    bool fSeparator;
    BRect fFrame;
};

class BSeparatorItem : public BMenuItem
{
public:
    BSeparatorItem();
    ~BSeparatorItem() override;

    void SetEnabled(bool enabled) override;
};
