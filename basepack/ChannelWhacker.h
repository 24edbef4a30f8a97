#pragma once
// "Channel Whacker Filter": the glue between the filter record and its worker and view.

#include "TCPlugin.h"

class ChannelWhackerUI;
class WhackerFilt;

struct channel_whacker_filter_private {
    ChannelWhackerUI* ui;
    WhackerFilt* whacker;
};

void* instantiate_channel_whacker_filter(void* argument);

void channel_whacker_filter_filter(tc_filter_plugin* self, BBitmap* frame);
void channel_whacker_filter_free(tc_filter_plugin* self);
BView* channel_whacker_filter_getUI(tc_filter_plugin* self);
