#pragma once
// One line of text being edited: its bytes, the caret and the selection,
// and the edits keys make. Offsets are byte offsets that always fall
// between characters (Utf8.h), so no edit splits a character.
//
// The selection runs from the anchor to the caret; it is empty when they
// meet. Moving without extending drops the anchor onto the caret.

#include <string>

#include "SupportDefs.h"

namespace kit_private
{

class TextEditing
{
public:
    // What one field holds at most; longer text is cut at a character.
    static constexpr int32 kMaxBytes = 65536;

    const std::string& Text() const { return fText; }
    // Takes the bytes as they are (a file name may hold any); the caret goes
    // to the end, with nothing selected.
    void SetText(const std::string& text);

    int32 Caret() const { return fCaret; }
    int32 Anchor() const { return fAnchor; }
    int32 SelectionStart() const;
    int32 SelectionEnd() const;
    bool HasSelection() const { return fCaret != fAnchor; }
    std::string SelectedText() const;

    // Both ends move to the nearest character boundary within the text.
    void Select(int32 anchor, int32 caret);
    void SelectAll();
    // The word (or the run of spaces, or the one sign) around offset.
    void SelectWordAt(int32 offset);
    // The start of that word and its end.
    int32 WordStart(int32 offset) const;
    int32 WordEnd(int32 offset) const;

    // A character (or a word) to the side; without extending, a selection
    // collapses to its own side instead.
    void MoveLeft(bool extend, bool byWord);
    void MoveRight(bool extend, bool byWord);
    void MoveTo(int32 offset, bool extend);

    // Replaces the selection with text; line breaks and tabs become spaces,
    // other control characters are dropped. Returns whether anything changed.
    bool Insert(const std::string& text);
    // Removes the selection, else the character (or word) to the side.
    bool DeleteBackward(bool byWord);
    bool DeleteForward(bool byWord);
    bool DeleteSelection();

private:
    int32 Snap(int32 offset) const;
    int32 PreviousWordStart(int32 offset) const;
    int32 NextWordEnd(int32 offset) const;

    std::string fText;
    int32 fCaret = 0;
    int32 fAnchor = 0;
};

} // namespace kit_private
