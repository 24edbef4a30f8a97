/*
 * Edits one line of text kept as bytes, with the caret and the anchor as byte offsets into it.
 * Offsets handed in go through Snap or are stepped with the UTF-8 helpers, so both ends stay
 * between characters. Deleting to the side puts the anchor at the far end of what should go and
 * then removes that selection like any other. Insert and DeleteSelection snap again after changing
 * the bytes, since the change can make new characters out of old neighbours.
 */
#include "private/TextEditing.h"

#include <algorithm>
#include <cctype>

#include "private/Utf8.h"

namespace kit_private
{

namespace
{

// Runs of SPACE or of WORD are taken as one unit, while each SIGN stands alone.
enum char_class { SPACE, WORD, SIGN };

// Letters of every script count as word characters, as do stray bytes.
char_class class_at(const std::string& text, int32 offset)
{
    uint8 c = uint8(text[size_t(offset)]);
    if (c == ' ')
        return SPACE;
    // Looks at the first byte of a character only. Bytes from 0x80 up are settled before isalnum,
    // so the locale has no say in them.
    if (c >= 0x80 || std::isalnum(c) || c == '_')
        return WORD;
    return SIGN;
}

} // namespace

void TextEditing::SetText(const std::string& text)
{
    fText = text.substr(0, size_t(kMaxBytes));
    fCaret = fAnchor = Snap(int32(fText.size()));
}

int32 TextEditing::SelectionStart() const
{
    return std::min(fCaret, fAnchor);
}

int32 TextEditing::SelectionEnd() const
{
    return std::max(fCaret, fAnchor);
}

std::string TextEditing::SelectedText() const
{
    return fText.substr(size_t(SelectionStart()), size_t(SelectionEnd() - SelectionStart()));
}

// Returns the boundary at or before offset. It walks from the start of the text: in "a€" (4 bytes)
// offset 3 lies inside the second character, the walk goes from 0 to 1, sees 4 next and returns 1.
int32 TextEditing::Snap(int32 offset) const
{
    offset = std::clamp<int32>(offset, 0, int32(fText.size()));
    int32 boundary = 0;
    for (int32 next; boundary < offset; boundary = next) {
        next = utf8_next(fText, boundary);
        if (next > offset)
            break;
    }
    return boundary;
}

void TextEditing::Select(int32 anchor, int32 caret)
{
    fAnchor = Snap(anchor);
    fCaret = Snap(caret);
}

void TextEditing::SelectAll()
{
    fAnchor = 0;
    fCaret = int32(fText.size());
}

int32 TextEditing::WordStart(int32 offset) const
{
    offset = Snap(offset);
    if (fText.empty())
        return 0;
    // At the end there is no character to look at, so the last one decides: in "ab cd" offset 5
    // looks at "d" and gives 3.
    if (offset == int32(fText.size()))
        offset = utf8_previous(fText, offset);
    char_class kind = class_at(fText, offset);
    if (kind == SIGN)
        return offset;
    while (offset > 0) {
        int32 before = utf8_previous(fText, offset);
        if (class_at(fText, before) != kind)
            break;
        offset = before;
    }
    return offset;
}

int32 TextEditing::WordEnd(int32 offset) const
{
    offset = Snap(offset);
    int32 size = int32(fText.size());
    if (size == 0)
        return 0;
    if (offset == size)
        offset = utf8_previous(fText, offset);
    char_class kind = class_at(fText, offset);
    // The character at offset is always included, so for non-empty text the end lies past the
    // start even for a single sign.
    int32 end = utf8_next(fText, offset);
    if (kind == SIGN)
        return end;
    while (end < size && class_at(fText, end) == kind)
        end = utf8_next(fText, end);
    return end;
}

void TextEditing::SelectWordAt(int32 offset)
{
    fAnchor = WordStart(offset);
    fCaret = WordEnd(offset);
}

// Skips the spaces behind offset, then takes the word of the character before. In "ab  cd" offset
// 4 skips back to 2, and the word around 1 starts at 0.
int32 TextEditing::PreviousWordStart(int32 offset) const
{
    while (offset > 0 && class_at(fText, utf8_previous(fText, offset)) == SPACE)
        offset = utf8_previous(fText, offset);
    return offset > 0 ? WordStart(utf8_previous(fText, offset)) : 0;
}

int32 TextEditing::NextWordEnd(int32 offset) const
{
    int32 size = int32(fText.size());
    while (offset < size && class_at(fText, offset) == SPACE)
        offset = utf8_next(fText, offset);
    return offset < size ? WordEnd(offset) : size;
}

void TextEditing::MoveLeft(bool extend, bool byWord)
{
    // Only a move by character collapses the selection; a move by word goes on from the caret, and
    // MoveTo then drops the anchor.
    if (HasSelection() && !extend && !byWord) {
        fCaret = fAnchor = SelectionStart();
        return;
    }
    MoveTo(byWord ? PreviousWordStart(fCaret) : utf8_previous(fText, fCaret), extend);
}

void TextEditing::MoveRight(bool extend, bool byWord)
{
    if (HasSelection() && !extend && !byWord) {
        fCaret = fAnchor = SelectionEnd();
        return;
    }
    MoveTo(byWord ? NextWordEnd(fCaret) : utf8_next(fText, fCaret), extend);
}

void TextEditing::MoveTo(int32 offset, bool extend)
{
    fCaret = Snap(offset);
    if (!extend)
        fAnchor = fCaret;
}

bool TextEditing::Insert(const std::string& text)
{
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        // The cast below matters where char is signed: without it the bytes of multi-byte
        // characters would be negative and dropped as control characters.
        if (c == '\n' || c == '\r' || c == '\t')
            clean += ' ';
        else if (uint8(c) >= 0x20 && c != 0x7f)
            clean += c;
    }
    int32 start = SelectionStart();
    // The selection's bytes are about to go, so they count as free room. The text never exceeds
    // kMaxBytes, hence room below is never negative.
    size_t kept = fText.size() - size_t(SelectionEnd() - start);
    if (kept + clean.size() > size_t(kMaxBytes)) {
        // Cut at a character of the inserted text.
        int32 room = kMaxBytes - int32(kept), cut = 0;
        // With room for 2 bytes and "aé" (3 bytes) to insert, cut reaches 1 and stops, because the
        // next boundary is 3.
        for (int32 next; (next = utf8_next(clean, cut)) <= room && next > cut;)
            cut = next;
        clean.resize(size_t(cut));
    }
    // Nothing left to insert still replaces a selection, which deletes it.
    if (clean.empty() && !HasSelection())
        return false;
    fText.replace(size_t(start), size_t(SelectionEnd() - start), clean);
    // Stray bytes on either side may have joined into one character.
    fCaret = fAnchor = Snap(start + int32(clean.size()));
    return true;
}

bool TextEditing::DeleteSelection()
{
    if (!HasSelection())
        return false;
    int32 start = SelectionStart();
    fText.erase(size_t(start), size_t(SelectionEnd() - start));
    // The bytes on either side may now form one character: taking "x" from between 0xC3 and 0xA9
    // leaves "é", and a caret at 1 goes back to 0.
    fCaret = fAnchor = Snap(start);
    return true;
}

bool TextEditing::DeleteBackward(bool byWord)
{
    if (DeleteSelection())
        return true;
    if (fCaret == 0)
        return false;
    // The caret is past 0 here, so the anchor lands before it and there is something to delete.
    fAnchor = byWord ? PreviousWordStart(fCaret) : utf8_previous(fText, fCaret);
    return DeleteSelection();
}

bool TextEditing::DeleteForward(bool byWord)
{
    if (DeleteSelection())
        return true;
    if (fCaret == int32(fText.size()))
        return false;
    fAnchor = byWord ? NextWordEnd(fCaret) : utf8_next(fText, fCaret);
    return DeleteSelection();
}

} // namespace kit_private
