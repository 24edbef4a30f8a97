// The experimental mixer's glue and the library's one-row table.

#include "BlendlabUI.h"
#include "ExpMix.h"
#include "TCPlugin.h"

namespace
{

struct exp_mixer_private {
    ExpMix* mixer;
    BlendlabUI* ui;
};

exp_mixer_private* private_of(tc_mixer_plugin* self)
{
    return static_cast<exp_mixer_private*>(self->data);
}

void exp_mixer_mix(tc_mixer_plugin* self, BBitmap* first, BBitmap* second, BBitmap* output)
{
    exp_mixer_private* data = private_of(self);
    BBitmap* back;
    BBitmap* over;
    TwoFrameMixer::Order(first, second, data->ui->GetBackground(), &back, &over);
    data->mixer->Mix(back, over, output);
}

void exp_mixer_free(tc_mixer_plugin* self)
{
    exp_mixer_private* data = private_of(self);
    delete data->ui;
    delete data->mixer;
    delete data;
}

BRect exp_mixer_getOutputSize(tc_mixer_plugin* self, BRect first, BRect second)
{
    return private_of(self)->mixer->OutputSize(first, second);
}

BView* exp_mixer_getUI(tc_mixer_plugin* self)
{
    return private_of(self)->ui;
}

void* instantiate_exp_mixer(void*)
{
    exp_mixer_private* data = new exp_mixer_private;
    tc_mixer_plugin* self = new tc_mixer_plugin;
    data->mixer = new ExpMix;
    data->ui = new BlendlabUI(BRect(0, 0, 249, 69), "ui", data->mixer);
    self->mix = exp_mixer_mix;
    self->free = exp_mixer_free;
    self->getOutputSize = exp_mixer_getOutputSize;
    self->getUI = exp_mixer_getUI;
    self->data = data;
    return self;
}

tc_plugin this_plugin = {TC_MIXER_PLUGIN, "Experimental Mixer", instantiate_exp_mixer};

tc_plugin* plugins[] = {&this_plugin, nullptr};

} // namespace

TC_EXPORT tc_plugin** get_plugins()
{
    return plugins;
}
