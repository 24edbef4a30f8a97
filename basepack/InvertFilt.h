#pragma once
// "Invert Filter": turns the frame into its colour negative, in place.

#include "RowBands.h"
#include "TCPlugin.h"

class EmptyView;

struct invert_filter_private {
    EmptyView* ui;
};

void* instantiate_invert_filter(void* argument);

void invert_filter_filter(tc_filter_plugin* self, BBitmap* frame);
void invert_filter_free(tc_filter_plugin* self);
BView* invert_filter_getUI(tc_filter_plugin* self);

// 255 minus each of red, green and blue; 0 in the fourth byte. The rows of a
// large frame are spread over threads as `bands` says.
void invert_frame(uint32* bits, int32 bytesPerRow, int32 width, int32 height,
                  const RowBands& bands = RowBands());
