#pragma once
// Conversions between B_CMAP8 and 32-bit words for the pixel loops.

#include "SupportDefs.h"

namespace kit_private
{

// B_RGB32 words of the palette; index 255 is the transparent word 0x00777477,
// the others have 0xFF in the fourth byte.
const uint32* palette_words();
// Nearest palette index for a B_RGB32 word (fourth byte ignored); the
// transparent colour gives 255.
uint8 palette_index_for_word(uint32 word);

constexpr uint32 kTransparentWord = 0x00777477;
constexpr uint32 kRgbMask = 0x00ffffff;

} // namespace kit_private
