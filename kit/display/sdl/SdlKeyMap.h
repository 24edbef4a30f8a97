#pragma once
// How SDL's keys, modifiers and buttons read in the kit's terms.

#include <SDL.h>

#include <string>

#include "SupportDefs.h"

namespace kit_private
{

// The kit's modifier bits for SDL's; Ctrl is the shortcut key.
uint32 modifiers_from_sdl(Uint16 mod);

// The bytes a key gives, US layout; empty for keys that type nothing.
std::string bytes_for_key(SDL_Keycode sym, Uint16 mod);

// Whether a key giving `bytes` types text, which SDL's text input then
// delivers on its own (with the layout's and the input method's choice).
bool key_types_text(const std::string& bytes, Uint16 mod);

// The kit's bit for a mouse button (1 primary, 2 secondary, 4 tertiary), 0 for others.
uint32 button_bit(Uint8 button);

} // namespace kit_private
