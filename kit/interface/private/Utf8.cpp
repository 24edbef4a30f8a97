/*
 * Splits bytes into characters, with sequence_length as the one judge of what is valid UTF-8. The
 * stepping functions turn its 0 for a stray byte into a length of 1, so a walk forward passes
 * every byte and always ends. Walking back tries the possible starts before the offset with the
 * same check, so both directions agree on what a character is.
 */
#include "private/Utf8.h"

#include <algorithm>

namespace kit_private
{

namespace
{

constexpr const char* kReplacement = "\xef\xbf\xbd";

bool continuation(uint8 byte)
{
    return (byte & 0xc0) == 0x80;
}

// The length of the valid sequence at p, 0 when the bytes there are none.
int32 sequence_length(const uint8* p, size_t available)
{
    // Reads the first byte unasked, so callers make sure at least one is available.
    uint8 lead = p[0];
    if (lead < 0x80)
        return 1;
    int32 length;
    uint8 low = 0x80, high = 0xbf;
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they are left out and count as
    // stray.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        // No overlong forms and no surrogates.
        if (lead == 0xe0)
            low = 0xa0;
        else if (lead == 0xed)
            high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        // After 0xF0 a second byte below 0x90 would be an overlong form; after 0xF4 one above 0x8F
        // would pass U+10FFFF.
        if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    // The length is tested first, so p[1] is read only when it exists. A sequence cut off by the
    // end of the text is invalid, and its bytes stand alone.
    if (available < size_t(length) || p[1] < low || p[1] > high)
        return 0;
    for (int32 i = 2; i < length; i++)
        if (!continuation(p[i]))
            return 0;
    return length;
}

} // namespace

int32 utf8_char_length(const std::string& text, int32 offset)
{
    if (offset < 0 || size_t(offset) >= text.size())
        return 0;
    int32 length =
        sequence_length(reinterpret_cast<const uint8*>(text.data()) + offset, text.size() - offset);
    return length > 0 ? length : 1;
}

bool utf8_valid_at(const std::string& text, int32 offset)
{
    return offset >= 0 && size_t(offset) < text.size() &&
           sequence_length(reinterpret_cast<const uint8*>(text.data()) + offset,
                           text.size() - offset) > 0;
}

int32 utf8_next(const std::string& text, int32 offset)
{
    if (offset < 0)
        return 0;
    if (size_t(offset) >= text.size())
        return int32(text.size());
    return offset + utf8_char_length(text, offset);
}

// In "a€" offset 4 tries 2 bytes back, a continuation byte, then 3 back, where a sequence of
// exactly 3 starts, and returns 1. In "éa" offset 3 finds no sequence ending there and returns 2.
int32 utf8_previous(const std::string& text, int32 offset)
{
    offset = std::min<int32>(offset, int32(text.size()));
    if (offset <= 0)
        return 0;
    // A valid sequence ends here if one starts up to three bytes back and
    // reaches exactly this far; otherwise the last byte stands alone.
    for (int32 back = 2; back <= 4 && back <= offset; back++)
        if (utf8_valid_at(text, offset - back) && utf8_char_length(text, offset - back) == back)
            return offset - back;
    return offset - 1;
}

// Goes by length, so the text needs no terminator. Control characters pass unchanged; only invalid
// bytes are replaced.
std::string utf8_displayable(const char* text, size_t length)
{
    std::string shown;
    // Only a first guess: each stray byte grows to the three bytes of U+FFFD.
    shown.reserve(length);
    const uint8* p = reinterpret_cast<const uint8*>(text);
    for (size_t i = 0; i < length;) {
        int32 n = sequence_length(p + i, length - i);
        if (n > 0) {
            shown.append(text + i, size_t(n));
            i += size_t(n);
        } else {
            shown.append(kReplacement);
            i++;
        }
    }
    return shown;
}

} // namespace kit_private
