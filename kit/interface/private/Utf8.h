#pragma once
// UTF-8 as text is edited and drawn: characters are the valid sequences of
// the bytes, and every byte that belongs to none counts as one character of
// its own (file names may hold any bytes).

#include <string>

#include "SupportDefs.h"

namespace kit_private
{

// The length of the character that starts at `offset` (1 for a stray byte),
// 0 at the end.
int32 utf8_char_length(const std::string& text, int32 offset);
// The offset of the character after the one at `offset`, or of the one
// before it; both stay within 0 and the text's length.
int32 utf8_next(const std::string& text, int32 offset);
int32 utf8_previous(const std::string& text, int32 offset);
// Whether the bytes at `offset` begin a valid sequence.
bool utf8_valid_at(const std::string& text, int32 offset);
// The text with each stray byte replaced by U+FFFD, which is what it shows.
std::string utf8_displayable(const char* text, size_t length);

} // namespace kit_private
