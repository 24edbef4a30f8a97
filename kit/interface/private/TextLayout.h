#pragma once
// Where the characters of one line of text fall: the x of every boundary
// between them, measured in a font, for placing the caret, hitting a
// character with the pointer and drawing only what shows.
//
// Each character is measured as it shows: a stray byte or a control
// character as U+FFFD. Glyphs are placed by their advances alone, so the
// sum of the widths is where the drawn text puts them.

#include <string>
#include <unordered_map>
#include <vector>

#include "Font.h"

namespace kit_private
{

class TextLayout
{
public:
    void Measure(const BFont& font, const std::string& text);

    float Width() const { return fXs.empty() ? 0 : fXs.back(); }
    // The x of the boundary at a byte offset (one between characters).
    float XAt(int32 offset) const;
    // The boundary nearest to x.
    int32 OffsetAt(float x) const;
    // The byte range of the characters that reach into [left, right].
    void VisibleRange(float left, float right, int32* start, int32* end) const;

    // The bytes [start, end) as they show.
    static std::string Shown(const std::string& text, int32 start, int32 end);

private:
    BFont fFont;
    std::unordered_map<std::string, float> fWidths;
    // Boundaries in byte offsets, from 0 to the text's size, and their x.
    std::vector<int32> fOffsets;
    std::vector<float> fXs;
};

} // namespace kit_private
