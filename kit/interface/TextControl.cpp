/*
 * Runs an editable text field with an optional label. The state keeps the current text and
 * selection in editing, and in committed the text that was last set or sent. Keys, mouse, scripts
 * and input method events act on that state, which is then told to follow up through Moved, Edited
 * or Relayout. Enter, or losing the focus while the text differs from committed, calls Invoke,
 * which makes the current text the committed one and passes the message on; Escape goes back to
 * committed. SetText changes both, so text set by the program does not count as an unsent edit.
 */
#include "TextControl.h"

#include <cctype>
#include <cmath>
#include <string>

#include "AppDefs.h"
#include "InterfaceDefs.h"
#include "PropertyInfo.h"
#include "ScriptReplies.h"
#include "private/ControlLook.h"
#include "private/CurrentEvent.h"
#include "private/TextControlState.h"

using kit_private::event_clicks;
using kit_private::event_modifiers;
using kit_private::TextControlState;

namespace
{

const property_info kTextControlProperties[] = {
    {"Text",
     {B_GET_PROPERTY, B_SET_PROPERTY},
     {},
     "string: the text; setting it acts as typing it and pressing Enter",
     0,
     {B_STRING_TYPE}},
    {},
};

} // namespace

BTextControl::BTextControl(BRect frame, const char* name, const char* label,
                           const char* initialText, BMessage* message, uint32 resizingMode,
                           uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags | B_WILL_DRAW),
      fState(std::make_unique<TextControlState>(this))
{
    // A label 41.3 wide gives 42 + 8 = 50; an empty label gives 0 and so takes no room.
    fState->divider = *Label() ? std::ceil(StringWidth(Label())) + 8 : 0;
    fState->editing.SetText(initialText ? initialText : "");
    fState->committed = fState->editing.Text();
}

// Defined here, where TextControlState is a complete type, because the owning pointer needs that
// to delete it.
BTextControl::~BTextControl() = default;

void BTextControl::AttachedToWindow()
{
    BControl::AttachedToWindow();
    fState->Relayout();
}

void BTextControl::DetachedFromWindow()
{
    // The window drops its focus view without telling it.
    fState->focused = false;
    // The host is still set at this point, since BView::DetachSubtree clears it only after this
    // hook. Clearing the flag directly, not through MakeFocus, also means that no message is sent
    // for an unsent edit.
    fState->WantTextInput(false);
    BControl::DetachedFromWindow();
}

void BTextControl::Draw(BRect)
{
    fState->Draw();
}

void BTextControl::MouseDown(BPoint where)
{
    if (!IsEnabled())
        return;
    // Focus comes first because gaining it selects all the text. Taken after the click was
    // handled, it would wipe out the caret position or word selected below.
    if (!IsFocus())
        MakeFocus(true);
    kit_private::TextEditing& e = fState->editing;
    int32 offset = fState->OffsetAt(where);
    int32 clicks = event_clicks(this);
    fState->byWord = clicks == 2;
    if (clicks >= 3) {
        e.SelectAll();
    } else if (clicks == 2) {
        e.SelectWordAt(offset);
        fState->wordStart = e.SelectionStart();
        fState->wordEnd = e.SelectionEnd();
    } else {
        e.MoveTo(offset, (event_modifiers(this) & B_SHIFT_KEY) != 0);
    }
    // A triple click has selected everything, so a drag that follows it must not cut the selection
    // down.
    fState->tracking = clicks < 3;
    if (fState->tracking)
        SetMouseEventMask(B_POINTER_EVENTS);
    fState->Moved();
}

void BTextControl::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (!fState->tracking)
        return;
    kit_private::TextEditing& e = fState->editing;
    int32 offset = fState->OffsetAt(where);
    if (!fState->byWord) {
        e.MoveTo(offset, true);
    } else if (offset < fState->wordStart) {
        // Dragged from a double click, the selection grows by words.
        e.Select(fState->wordEnd, e.WordStart(offset));
    } else {
        // Say the double click took the word from 5 to 9. Dragging to 2 selects from 9 back to the
        // start of the word at 2, and dragging to 14 selects from 5 to the end of the word there.
        // The max keeps the whole first word selected when the pointer is still within it.
        e.Select(fState->wordStart, std::max(fState->wordEnd, e.WordEnd(offset)));
    }
    fState->Moved();
}

void BTextControl::MouseUp(BPoint)
{
    fState->tracking = false;
}

void BTextControl::KeyDown(const char* bytes, int32 numBytes)
{
    if (!IsEnabled() || numBytes <= 0) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    uint32 mods = event_modifiers(this);
    bool command = (mods & B_COMMAND_KEY) != 0;
    bool extend = (mods & B_SHIFT_KEY) != 0;
    kit_private::TextEditing& e = fState->editing;
    if (numBytes == 1) {
        // Without Command the value is 0 and no letter matches, so plain typing goes on to the
        // insertion below. Lowering the case keeps the shortcuts working with Shift or Caps Lock.
        switch (command ? tolower(bytes[0]) : 0) {
        case 'a':
            SelectAll();
            return;
        case 'c':
            fState->Copy();
            return;
        case 'x':
            fState->Cut();
            return;
        case 'v':
            fState->Paste();
            return;
        default:
            break;
        }
        switch (bytes[0]) {
        case B_LEFT_ARROW:
            e.MoveLeft(extend, command);
            fState->Moved();
            return;
        case B_RIGHT_ARROW:
            e.MoveRight(extend, command);
            fState->Moved();
            return;
        case B_HOME:
            e.MoveTo(0, extend);
            fState->Moved();
            return;
        case B_END:
            e.MoveTo(int32(e.Text().size()), extend);
            fState->Moved();
            return;
        case B_BACKSPACE:
            if (e.DeleteBackward(command))
                fState->Edited();
            return;
        case B_DELETE:
            if (e.DeleteForward(command))
                fState->Edited();
            return;
        case B_ENTER:
            Invoke();
            return;
        case B_ESCAPE:
            // The committed text must be back before the focus is given up: MakeFocus(false) then
            // finds no difference and sends nothing.
            e.SetText(fState->committed);
            fState->Relayout();
            MakeFocus(false);
            return;
        default:
            break;
        }
    }
    // Other shortcuts and keys that type nothing are for the views around.
    uint8 first = uint8(bytes[0]);
    // The byte is unsigned here because a char of 0x80 or more may be negative, and would then
    // pass for a control character.
    if (command || (numBytes == 1 && (first < 0x20 || first == 0x7f))) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    if (e.Insert(std::string(bytes, size_t(numBytes))))
        fState->Edited();
}

void BTextControl::MakeFocus(bool focused)
{
    BControl::MakeFocus(focused);
    TextControlState& s = *fState;
    // The host decides whether the focus is granted, so IsFocus is asked after the base call. The
    // focused flag keeps a repeated MakeFocus(true) from selecting everything again.
    if (focused && IsFocus() && !s.focused) {
        s.focused = true;
        s.editing.SelectAll();
        s.WantTextInput(IsEnabled());
        s.Moved();
    } else if (!focused && s.focused) {
        s.focused = false;
        s.tracking = false;
        // Composition is cleared before the comparison below, so that the text is judged without
        // one in progress.
        s.Compose(std::string(), 0);
        s.WantTextInput(false);
        // With "ab" committed and "abc" typed, leaving the field sends once. After Enter the two
        // are already equal, so leaving sends nothing more.
        if (s.editing.Text() != s.committed)
            Invoke();
        s.Moved();
    }
}

BHandler* BTextControl::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
                                         int32 form, const char* property)
{
    // Claiming the property here brings the message to MessageReceived of this control, which does
    // the reading or setting.
    if (BPropertyInfo(kTextControlProperties).FindMatch(message, index, form, property) >= 0)
        return this;
    return BControl::ResolveSpecifier(message, index, specifier, form, property);
}

status_t BTextControl::GetSupportedSuites(BMessage* data)
{
    if (data == nullptr)
        return B_BAD_VALUE;
    status_t status =
        BPropertyInfo(kTextControlProperties).AddSuite(data, "suite/x-vnd.kit-text-control");
    return status == B_OK ? BControl::GetSupportedSuites(data) : status;
}

void BTextControl::MessageReceived(BMessage* message)
{
    int32 form = 0;
    const char* property = nullptr;
    if (kit_private::current_property(message, &form, &property) &&
        BPropertyInfo(kTextControlProperties).FindMatch(message, 0, form, property) >= 0) {
        if (message->what == B_GET_PROPERTY) {
            BMessage reply;
            reply.AddString("result", Text());
            kit_private::reply_script(message, &reply);
            return;
        }
        // The property table lists only get and set, so a match that is not a get is a set.
        const char* text = nullptr;
        status_t status = kit_private::find_script_string(message, &text);
        if (status != B_OK) {
            kit_private::reply_bad_data(message, status, property, this, "a string");
            return;
        }
        if (!MayScriptValue(message))
            return;
        // SetText by itself sends nothing, so Invoke has to follow. It does so even when the text
        // is the same as before, just as Enter does.
        SetText(text);
        Invoke();
        kit_private::reply_script_done(message);
        return;
    }
    switch (message->what) {
    case B_CUT:
        fState->Cut();
        return;
    case B_COPY:
        fState->Copy();
        return;
    case B_PASTE:
        fState->Paste();
        return;
    case B_SELECT_ALL:
        SelectAll();
        return;
    case B_INPUT_METHOD_EVENT: {
        // An event without an opcode keeps -1 and is dropped; a change without a selection puts
        // the caret at 0.
        int32 opcode = -1, caret = 0;
        const char* text = nullptr;
        message->FindInt32("be:opcode", &opcode);
        if (opcode == B_INPUT_METHOD_CHANGED && message->FindString("be:string", &text) == B_OK) {
            message->FindInt32("be:selection", &caret);
            fState->Compose(text, caret);
        } else if (opcode == B_INPUT_METHOD_STOPPED) {
            fState->Compose(std::string(), 0);
        }
        return;
    }
    default:
        BControl::MessageReceived(message);
    }
}

void BTextControl::FrameResized(float width, float height)
{
    BControl::FrameResized(width, height);
    fState->Relayout();
}

void BTextControl::SetFont(const BFont* font, uint32 mask)
{
    BControl::SetFont(font, mask);
    fState->Relayout();
}

void BTextControl::SetEnabled(bool enabled)
{
    BControl::SetEnabled(enabled);
    // Text input is wanted only while the field is both enabled and focused, so enabling a field
    // elsewhere in the window does not ask for it.
    fState->WantTextInput(enabled && IsFocus());
    fState->Moved();
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
    if (width)
        *width = fState->divider + 120;
    // A line height of 14.2 gives 15 + 7 = 22.
    if (height)
        *height = std::ceil(kit_private::line_height(this)) + 7;
}

void BTextControl::SetText(const char* text)
{
    fState->Compose(std::string(), 0);
    fState->editing.SetText(text ? text : "");
    fState->committed = fState->editing.Text();
    fState->Relayout();
}

const char* BTextControl::Text() const
{
    // The pointer leads into the text being edited, so callers must copy it if it has to outlast
    // the next change.
    return fState->editing.Text().c_str();
}

void BTextControl::Select(int32 start, int32 end)
{
    fState->editing.Select(start, end);
    fState->Moved();
}

void BTextControl::SelectAll()
{
    fState->editing.SelectAll();
    fState->Moved();
}

void BTextControl::GetSelection(int32* start, int32* end) const
{
    if (start)
        *start = fState->editing.SelectionStart();
    if (end)
        *end = fState->editing.SelectionEnd();
}

void BTextControl::SetDivider(float divider)
{
    fState->divider = std::max(0.0f, divider);
    fState->Relayout();
    Invalidate();
}

float BTextControl::Divider() const
{
    return fState->divider;
}

BRect BTextControl::TextFrame() const
{
    return fState->Frame();
}

void BTextControl::SetModificationMessage(BMessage* message)
{
    // The control takes ownership: the former message is deleted, and null leaves none.
    fState->modificationMessage.reset(message);
}

BMessage* BTextControl::ModificationMessage() const
{
    return fState->modificationMessage.get();
}

status_t BTextControl::Invoke(BMessage* message)
{
    // The modification message tells of a change; only the message sends the text.
    if (message == nullptr || message == Message())
        fState->committed = fState->editing.Text();
    return BControl::Invoke(message);
}
