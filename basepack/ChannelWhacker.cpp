/*
 * Ties a filter record to its WhackerFilt worker and its settings view through the private data in
 * self->data. Frames go to the worker, while the view changes the same worker's settings.
 */
#include "ChannelWhacker.h"

#include "ChannelWhackerUI.h"
#include "WhackerFilt.h"

namespace
{

channel_whacker_filter_private* private_of(tc_filter_plugin* self)
{
    return static_cast<channel_whacker_filter_private*>(self->data);
}

} // namespace

void* instantiate_channel_whacker_filter(void*)
{
    channel_whacker_filter_private* data = new channel_whacker_filter_private;
    tc_filter_plugin* self = new tc_filter_plugin;
    // The worker comes first, as the view is given a pointer to it.
    data->whacker = new WhackerFilt;
    data->ui = new ChannelWhackerUI(BRect(0, 0, 199, 149), "ui", data->whacker);
    self->filter = channel_whacker_filter_filter;
    self->free = channel_whacker_filter_free;
    self->getUI = channel_whacker_filter_getUI;
    self->data = data;
    return self;
}

void channel_whacker_filter_filter(tc_filter_plugin* self, BBitmap* frame)
{
    private_of(self)->whacker->Filter(frame);
}

void channel_whacker_filter_free(tc_filter_plugin* self)
{
    channel_whacker_filter_private* data = private_of(self);
    // Deleted before the worker it points to.
    delete data->ui;
    delete data->whacker;
    delete data;
}

BView* channel_whacker_filter_getUI(tc_filter_plugin* self)
{
    return private_of(self)->ui;
}
