#pragma once
// A small window with a message and up to three buttons.

#include <memory>
#include <string>

#include "Window.h"

class BButton;
class BInvoker;

enum button_width {
    B_WIDTH_AS_USUAL,
    B_WIDTH_FROM_WIDEST,
    B_WIDTH_FROM_LABEL,
};

enum alert_type {
    B_EMPTY_ALERT = 0,
    B_INFO_ALERT,
    B_IDEA_ALERT,
    B_WARNING_ALERT,
    B_STOP_ALERT,
};

namespace kit_private
{
struct AlertWait;
class AlertView;
} // namespace kit_private

class BAlert : public BWindow
{
public:
    BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
           const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL,
           alert_type type = B_INFO_ALERT);
    ~BAlert() override;

    // Shows the alert and waits until a button is pressed; returns its index.
    // The alert deletes itself. Called from a window's thread, that window
    // keeps drawing while it waits (its other messages wait until Go returns);
    // nothing the alert does needs the caller's thread, so they cannot deadlock.
    int32 Go();
    // Shows the alert and returns at once. When a button is pressed the
    // invoker's message is sent with "which" (int32) set to its index. The
    // alert takes the invoker and deletes it; a null invoker sends nothing.
    status_t Go(BInvoker* invoker);

    // Enter presses the last button; Escape too, unless a button has been
    // given B_ESCAPE with SetShortcut.
    void SetShortcut(int32 index, char key);
    char Shortcut(int32 index) const;

    BButton* ButtonAt(int32 index) const;
    int32 CountButtons() const;
    const char* Text() const;
    alert_type Type() const;

    void MessageReceived(BMessage* message) override;
    void DispatchMessage(BMessage* message, BHandler* handler) override;

private:
    void Layout(button_width width);
    void Finish(int32 index);

    std::string fText;
    alert_type fType;
    BButton* fButtons[3];
    char fShortcuts[3];
    int32 fCount;
    kit_private::AlertView* fView;
    BInvoker* fInvoker;
    std::shared_ptr<kit_private::AlertWait> fWait;
};
