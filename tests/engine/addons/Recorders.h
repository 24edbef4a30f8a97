#pragma once
// Mixers, filters and outputs that write each call into the test log. The
// mixer copies its first frame into the output; each filter inverts the
// colour of every pixel, so two of them give back the mixer's picture.

#include <string>

#include <TCPlugin.h>

// "S0" or "S1" for a pattern source's frame (from its red channel), "null".
std::string recorder_frame_tag(BBitmap* frame);

void* instantiate_recorder_mixer(void* argument);
// The filter logs "filter <tag>".
void* instantiate_recorder_filter(const char* tag);
void* instantiate_recorder_output(void* argument);
