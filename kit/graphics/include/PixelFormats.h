#pragma once
// Conversions of single pixels between the kit's colour spaces and 32-bit
// words, inlined into the pixel loops, and the palette as words.

#include "SupportDefs.h"

namespace kit_private
{

constexpr uint32 kAlphaMask = 0xff000000u;
constexpr uint32 kTransparentWord = 0x00777477;
constexpr uint32 kRgbMask = 0x00ffffff;

// B_RGB32 words of the palette; index 255 is the transparent word 0x00777477,
// the others have 0xFF in the fourth byte.
const uint32* palette_words();
// Nearest palette index for a B_RGB32 word (fourth byte ignored); the
// transparent colour gives 255.
uint8 palette_index_for_word(uint32 word);

inline uint32 div255(uint32 x)
{
    return (x + 128 + ((x + 128) >> 8)) >> 8;
}

inline uint32 rgb16_to_word(uint16 p)
{
    uint32 r = (p >> 11) & 0x1f, g = (p >> 5) & 0x3f, b = p & 0x1f;
    return kAlphaMask | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

inline uint32 rgb15_to_word(uint16 p)
{
    uint32 r = (p >> 10) & 0x1f, g = (p >> 5) & 0x1f, b = p & 0x1f;
    return kAlphaMask | (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
}

inline uint16 word_to_rgb16(uint32 w)
{
    return (uint16)(((w >> 19) & 0x1f) << 11 | ((w >> 10) & 0x3f) << 5 | ((w >> 3) & 0x1f));
}

inline uint16 word_to_rgb15(uint32 w)
{
    return (uint16)(((w >> 19) & 0x1f) << 10 | ((w >> 11) & 0x1f) << 5 | ((w >> 3) & 0x1f));
}

inline uint32 bswap_word(uint32 w)
{
    return __builtin_bswap32(w);
}

} // namespace kit_private
