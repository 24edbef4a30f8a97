#pragma once
// "Invert Filter": turns the frame into its colour negative, in place.

#include "SupportDefs.h"

struct tc_filter_plugin;

void* instantiate_invert_filter(void* argument);

// 255 minus each of red, green and blue; 0 in the fourth byte.
void invert_frame(uint32* bits, int32 bytesPerRow, int32 width, int32 height);
