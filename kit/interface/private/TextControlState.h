#pragma once
// The inside of a BTextControl: the text being edited, what the input
// method is composing, where it all falls in the field, and the drawing.

#include <memory>
#include <string>

#include "Message.h"
#include "Rect.h"
#include "private/TextEditing.h"
#include "private/TextLayout.h"

class BTextControl;

namespace kit_private
{

class TextControlState
{
public:
    explicit TextControlState(BTextControl* control) : fControl(control) {}

    // The sunken box, and the part of it where text shows.
    BRect Frame() const;
    BRect TextArea() const;
    void Draw();

    // The text changed, or the font, or the field's size: measure again and
    // keep the caret in sight.
    void Relayout();
    // The caret or the selection moved.
    void Moved();
    // The user changed the text: Moved, and the modification message.
    void Edited();
    // The boundary under a point of the control.
    int32 OffsetAt(BPoint where) const;

    // What the input method composes shows at the caret until it is typed.
    void Compose(const std::string& text, int32 caret);

    // Asks the display for text input (or no more), with the caret's place.
    void WantTextInput(bool wanted);

    // The selection to and from be_clipboard.
    void Copy();
    void Cut();
    void Paste();

    TextEditing editing;
    // What was last sent or set: Escape puts it back, leaving the field
    // sends the text when it differs.
    std::string committed;
    std::unique_ptr<BMessage> modificationMessage;
    float divider = 0;
    // Holds the window's focus, as last told by MakeFocus.
    bool focused = false;

    // A press being tracked, and for a double click the word it began on.
    bool tracking = false;
    bool byWord = false;
    int32 wordStart = 0;
    int32 wordEnd = 0;

private:
    // The text with the composition at the caret, and the caret in it.
    std::string Shown() const;
    int32 ShownCaret() const;
    BRect CaretRect() const;

    BTextControl* fControl;
    TextLayout fLayout;
    std::string fComposing;
    int32 fComposingCaret = 0;
    // How far the text is scrolled left inside the field.
    float fScroll = 0;
    bool fAskedForText = false;
};

} // namespace kit_private
