/*
 * Describes a font by a size, a face and a flag for fixed width, and measures text with it. A
 * family name is not stored: SetFamilyAndStyle reduces it to the flag, and Family turns the flag
 * back into a name. Measuring packs the three fields into a TextStyle and leaves the arithmetic to
 * the raster code. Three shared constant fonts are built here and published through global
 * pointers.
 */
#include "Font.h"

#include <cstring>

#include "Errors.h"
#include "private/Raster.h"

namespace
{

// The platform's plain size, which the layouts were made for.
constexpr float kDefaultSize = 10.0f;
constexpr float kMinSize = 1.0f;
constexpr float kMaxSize = 10000.0f;

// Bold is the one face bit that reaches the raster code, so other face bits do not affect measured
// widths or heights.
kit_private::TextStyle style_of(float size, uint16 face, bool fixed)
{
    kit_private::TextStyle style;
    style.size = size;
    style.bold = (face & B_BOLD_FACE) != 0;
    style.fixed = fixed;
    return style;
}

BFont make_bold()
{
    BFont font;
    font.SetFace(B_BOLD_FACE);
    return font;
}

BFont make_fixed()
{
    BFont font;
    // "Book" does not contain "Bold", so this style leaves the face regular.
    font.SetFamilyAndStyle("DejaVu Sans Mono", "Book");
    return font;
}

const BFont sPlain;
const BFont sBold = make_bold();
const BFont sFixed = make_fixed();

} // namespace

// These hold plain addresses, which are set before any constructor runs at program start.
const BFont* be_plain_font = &sPlain;
const BFont* be_bold_font = &sBold;
const BFont* be_fixed_font = &sFixed;

BFont::BFont() : fSize(kDefaultSize), fFace(B_REGULAR_FACE), fFixed(false) {}

// A null font gives the default one, because the delegated constructor has already filled the
// fields.
BFont::BFont(const BFont* font) : BFont()
{
    if (font)
        *this = *font;
}

void BFont::SetSize(float size)
{
    // Written as a negation so that NaN, which fails each comparison, also ends at the minimum.
    // For example 0.5 becomes 1 and 20000 becomes 10000.
    if (!(size >= kMinSize))
        size = kMinSize;
    fSize = size > kMaxSize ? kMaxSize : size;
}

float BFont::Size() const
{
    return fSize;
}

void BFont::SetFace(uint16 face)
{
    // A face of 0 is stored as B_REGULAR_FACE.
    fFace = face ? face : (uint16)B_REGULAR_FACE;
}

uint16 BFont::Face() const
{
    return fFace;
}

// A null family or style leaves that part unchanged. An unknown family still takes effect before
// the error is returned: "Foo" with "Bold" yields the plain family in bold and B_NAME_NOT_FOUND.
status_t BFont::SetFamilyAndStyle(const char* family, const char* style)
{
    if (family)
        fFixed = std::strcmp(family, "DejaVu Sans Mono") == 0;
    // Replaces the whole face, so bits set earlier through SetFace are lost. A search is enough
    // here: "Bold Oblique" counts as bold.
    if (style)
        fFace = std::strstr(style, "Bold") ? B_BOLD_FACE : B_REGULAR_FACE;
    bool known = !family || fFixed || std::strcmp(family, kit_private::plain_family()) == 0 ||
                 std::strcmp(family, "DejaVu Sans") == 0;
    return known ? B_OK : B_NAME_NOT_FOUND;
}

const char* BFont::Family() const
{
    return fFixed ? "DejaVu Sans Mono" : kit_private::plain_family();
}

bool BFont::IsFixed() const
{
    return fFixed;
}

float BFont::StringWidth(const char* string) const
{
    return string ? StringWidth(string, (int32)std::strlen(string)) : 0;
}

// The length counts bytes, as the strlen in the overload above shows, not characters.
float BFont::StringWidth(const char* string, int32 length) const
{
    return kit_private::text_width(string, length, style_of(fSize, fFace, fFixed));
}

void BFont::GetHeight(font_height* height) const
{
    if (height)
        kit_private::text_height(style_of(fSize, fFace, fFixed), &height->ascent, &height->descent,
                                 &height->leading);
}

bool BFont::operator==(const BFont& font) const
{
    // Sizes are compared exactly, without a tolerance.
    return fSize == font.fSize && fFace == font.fFace && fFixed == font.fFixed;
}
