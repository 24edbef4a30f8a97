/*
 * Measures a line into two parallel lists, the byte offset of each character boundary and its x,
 * and answers questions about places by binary search in them. Measure has to run first and again
 * after a change of text or font, since the text itself is not kept. Even for empty text it leaves
 * one boundary, offset 0 at x 0, which the searches rely on.
 */
#include "private/TextLayout.h"

#include <algorithm>

#include "private/Utf8.h"

namespace kit_private
{

namespace
{

constexpr const char* kReplacement = "\xef\xbf\xbd";

// One character as it shows.
std::string shown_char(const std::string& text, int32 offset, int32 length)
{
    uint8 first = uint8(text[size_t(offset)]);
    // A control character is valid UTF-8, so it needs its own test to show as the replacement.
    if (!utf8_valid_at(text, offset) || first < 0x20 || first == 0x7f)
        return kReplacement;
    return text.substr(size_t(offset), size_t(length));
}

} // namespace

void TextLayout::Measure(const BFont& font, const std::string& text)
{
    // Widths are kept from one text to the next, keyed by the character as shown, and hold for one
    // font only.
    if (font != fFont) {
        fFont = font;
        fWidths.clear();
    }
    fOffsets.assign(1, 0);
    fXs.assign(1, 0);
    float x = 0;
    for (int32 offset = 0; offset < int32(text.size());) {
        int32 length = utf8_char_length(text, offset);
        std::string shown = shown_char(text, offset, length);
        auto it = fWidths.find(shown);
        if (it == fWidths.end())
            it = fWidths.emplace(shown, fFont.StringWidth(shown.c_str())).first;
        x += it->second;
        offset += length;
        fOffsets.push_back(offset);
        fXs.push_back(x);
    }
}

float TextLayout::XAt(int32 offset) const
{
    // An offset inside a character finds the boundary after it.
    auto it = std::lower_bound(fOffsets.begin(), fOffsets.end(), offset);
    if (it == fOffsets.end())
        return Width();
    return fXs[size_t(it - fOffsets.begin())];
}

int32 TextLayout::OffsetAt(float x) const
{
    // With boundaries at 0, 10 and 20, x 14 finds 20 first and then steps back to 10, being 4 away
    // rather than 6. At 15 the tie goes to the right.
    auto it = std::lower_bound(fXs.begin(), fXs.end(), x);
    if (it == fXs.end())
        return fOffsets.back();
    size_t i = size_t(it - fXs.begin());
    // The nearer of the boundaries on either side.
    if (i > 0 && x - fXs[i - 1] < fXs[i] - x)
        i--;
    return fOffsets[i];
}

void TextLayout::VisibleRange(float left, float right, int32* start, int32* end) const
{
    // The character that reaches past left starts at the boundary before it.
    size_t first = size_t(std::upper_bound(fXs.begin(), fXs.end(), left) - fXs.begin());
    first = first > 0 ? first - 1 : 0;
    // With boundaries at 0, 10, 20 and 30, a range from 12 to 18 starts at the boundary at 10 and
    // ends at the one at 20, so the whole character between them is drawn.
    size_t last = size_t(std::lower_bound(fXs.begin(), fXs.end(), right) - fXs.begin());
    last = std::min(last, fXs.size() - 1);
    *start = fOffsets[first];
    *end = std::max(fOffsets[last], *start);
}

// Start must be a boundary and end no more than the text's size: past the end a character's length
// is 0 and the loop would not advance.
std::string TextLayout::Shown(const std::string& text, int32 start, int32 end)
{
    std::string shown;
    for (int32 offset = start; offset < end;) {
        int32 length = utf8_char_length(text, offset);
        shown += shown_char(text, offset, length);
        offset += length;
    }
    return shown;
}

} // namespace kit_private
