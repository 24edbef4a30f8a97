/*
 * Widens a channel by repeating its top bits below, so full stays 255, and narrows by dropping low
 * bits, so colours survive the trip to a word and back.
 */
#pragma once
// Conversions of single pixels between the kit's colour spaces and 32-bit
// words, inlined into the pixel loops.

#include "SupportDefs.h"

namespace kit_private
{

constexpr uint32 kAlphaMask = 0xff000000u;

// Rounded division by 255 for products of two bytes: 128 * 255 = 32640 gives (32768 + 128) >> 8 =
// 128.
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
