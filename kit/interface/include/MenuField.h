#pragma once
// A label and a box showing a menu's choice; a click opens the menu.

#include <memory>
#include <string>

#include "Menu.h"

class BMessageFilter;

namespace kit_private
{
class MenuSession;
}

class BMenuField : public BView
{
public:
    // The field owns the menu.
    BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
               uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
               uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BMenuField() override;

    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    // Space, Enter and Down open the menu; arrows, Enter and Escape work in it.
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focused = true) override;
    // Scripting: "Value", the marked item's index (-1 for none), set by index
    // or by the item's label as a user's choice would; "Label" (string) and
    // "Enabled" (bool).
    void MessageReceived(BMessage* message) override;
    BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 form,
                               const char* property) override;
    status_t GetSupportedSuites(BMessage* data) override;
    void GetPreferredSize(float* width, float* height) override;

    BMenu* Menu() const;
    virtual void SetLabel(const char* label);
    const char* Label() const;
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;
    // The x where the menu's box starts; the label lies left of it.
    virtual void SetDivider(float divider);
    float Divider() const;

    // The text the box shows: the marked item's label, else the menu's name.
    const char* MenuLabel() const;
    BRect MenuFrame() const;
    bool IsMenuOpen() const;

private:
    bool AnswerScript(BMessage* message);
    void ChooseByScript(BMessage* message, const char* property);
    void OpenMenu(bool pressHeld);
    void CloseMenu();

    BMenu* fMenu;
    std::string fLabel;
    float fDivider;
    bool fEnabled;
    bool fPressHeld;
    std::unique_ptr<kit_private::MenuSession> fSession;
    BMessageFilter* fFilter;
};
