#pragma once
// A label and a one-line field of text the user types, edits and selects.
//
// Keys: characters (composed ones too, from the input method) replace the
// selection; Left and Right move by a character, with Ctrl by a word, with
// Shift extending the selection, as do Home and End; Backspace and Delete
// remove a character (Ctrl: a word) or the selection; Ctrl+A selects all,
// Ctrl+X, Ctrl+C and Ctrl+V cut, copy and paste through be_clipboard.
// The pointer places the caret, a drag or a Shift+click selects, a double
// click selects a word, a triple click everything.
//
// The control sends its message with Enter, and when it loses the focus
// with text that changed since it last sent or was set: what the user
// typed is never left unsaid. Escape puts back the text of that moment and
// leaves the field without sending. The modification message, if any, goes
// with every change the user makes.
//
// Scripting: "Text" gets the text; setting it acts as typing it and
// pressing Enter would, so the control's message is sent.

#include <memory>

#include "Control.h"

namespace kit_private
{
class TextControlState;
}

class BTextControl : public BControl
{
public:
    BTextControl(BRect frame, const char* name, const char* label, const char* initialText,
                 BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
                 uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BTextControl() override;

    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    // Taking the focus selects all the text.
    void MakeFocus(bool focused = true) override;
    // B_CUT, B_COPY, B_PASTE, B_SELECT_ALL, and what the input method composes.
    void MessageReceived(BMessage* message) override;
    void FrameResized(float width, float height) override;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;
    void SetEnabled(bool enabled) override;
    void GetPreferredSize(float* width, float* height) override;
    BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 form,
                               const char* property) override;
    status_t GetSupportedSuites(BMessage* data) override;

    // Sets the text without sending anything; the caret goes to its end.
    virtual void SetText(const char* text);
    const char* Text() const;
    // Selects the bytes [start, end); offsets move to the nearest boundary
    // between characters.
    void Select(int32 start, int32 end);
    void SelectAll();
    void GetSelection(int32* start, int32* end) const;

    // The x where the field starts; the label lies left of it.
    virtual void SetDivider(float divider);
    float Divider() const;
    // The field's frame in the control's coordinates.
    BRect TextFrame() const;

    virtual void SetModificationMessage(BMessage* message);
    BMessage* ModificationMessage() const;

    status_t Invoke(BMessage* message = nullptr) override;

private:
    friend class kit_private::TextControlState;

    std::unique_ptr<kit_private::TextControlState> fState;
};
