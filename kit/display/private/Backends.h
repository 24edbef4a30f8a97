#pragma once
// The backends' constructors, for the one place that chooses among them.

#include <string>

#include "Display.h"

namespace kit_private
{

// Opens SDL on a display thread of its own; null with `error` set when no
// display can be reached.
Display* create_sdl_display(std::string* error);

} // namespace kit_private
