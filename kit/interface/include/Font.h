#pragma once
// A typeface at a size. Text is drawn with Liberation Sans, whose widths are
// Helvetica's, or DejaVu Sans where it is missing (DejaVu Sans Mono for the
// fixed font); sizes are in pixels.

#include "SupportDefs.h"

struct font_height {
    float ascent;
    float descent;
    float leading;
};

enum {
    B_ITALIC_FACE = 0x0001,
    B_UNDERSCORE_FACE = 0x0002,
    B_NEGATIVE_FACE = 0x0004,
    B_OUTLINED_FACE = 0x0008,
    B_STRIKEOUT_FACE = 0x0010,
    B_BOLD_FACE = 0x0020,
    B_REGULAR_FACE = 0x0040,
};

enum {
    B_FONT_FAMILY_AND_STYLE = 0x0001,
    B_FONT_SIZE = 0x0002,
    B_FONT_SHEAR = 0x0004,
    B_FONT_ROTATION = 0x0008,
    B_FONT_SPACING = 0x0010,
    B_FONT_ENCODING = 0x0020,
    B_FONT_FACE = 0x0040,
    B_FONT_FLAGS = 0x0080,
    B_FONT_ALL = 0x00ff,
};

class BFont
{
public:
    // The plain font, 10 pixels.
    BFont();
    BFont(const BFont& font) = default;
    explicit BFont(const BFont* font);
    BFont& operator=(const BFont& font) = default;

    void SetSize(float size);
    float Size() const;
    void SetFace(uint16 face);
    uint16 Face() const;
    // The plain family, "DejaVu Sans" or "DejaVu Sans Mono"; other families
    // fall back to the plain one.
    status_t SetFamilyAndStyle(const char* family, const char* style);
    const char* Family() const;
    bool IsFixed() const;

    float StringWidth(const char* string) const;
    float StringWidth(const char* string, int32 length) const;
    void GetHeight(font_height* height) const;

    bool operator==(const BFont& font) const;
    bool operator!=(const BFont& font) const { return !(*this == font); }

private:
    float fSize;
    uint16 fFace;
    bool fFixed;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;
