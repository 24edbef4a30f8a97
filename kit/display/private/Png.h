#pragma once
// A small PNG writer for screenshots.

#include <vector>

#include "SupportDefs.h"

namespace kit_private
{

// Writes B_RGB32 words (width x height, no padding) as an 8-bit RGB PNG.
status_t write_png(const char* path, const uint32* pixels, int32 width, int32 height);

// Reads a PNG written by write_png (8-bit RGB, no interlace) back into words.
status_t read_png(const char* path, std::vector<uint32>* pixels, int32* width, int32* height);

} // namespace kit_private
