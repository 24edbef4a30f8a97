#include "AlphaMixer.h"

#include "AlphaMixerUI.h"
#include "SuperMix.h"

namespace
{

alpha_mixer_private* private_of(tc_mixer_plugin* self)
{
    return static_cast<alpha_mixer_private*>(self->data);
}

} // namespace

void* instantiate_alpha_mixer(void*)
{
    alpha_mixer_private* data = new alpha_mixer_private;
    tc_mixer_plugin* self = new tc_mixer_plugin;
    data->mixer = new SuperMix;
    data->ui = new AlphaMixerUI(BRect(0, 0, 199, 69), "ui", data->mixer);
    self->mix = alpha_mixer_mix;
    self->free = alpha_mixer_free;
    self->getOutputSize = alpha_mixer_getOutputSize;
    self->getUI = alpha_mixer_getUI;
    self->data = data;
    return self;
}

void alpha_mixer_mix(tc_mixer_plugin* self, BBitmap* first, BBitmap* second, BBitmap* output)
{
    alpha_mixer_private* data = private_of(self);
    BBitmap* back;
    BBitmap* over;
    TwoFrameMixer::Order(first, second, data->ui->GetBackground(), &back, &over);
    data->mixer->Mix(back, over, output);
}

void alpha_mixer_free(tc_mixer_plugin* self)
{
    alpha_mixer_private* data = private_of(self);
    delete data->ui;
    delete data->mixer;
    delete data;
}

BRect alpha_mixer_getOutputSize(tc_mixer_plugin* self, BRect first, BRect second)
{
    return private_of(self)->mixer->OutputSize(first, second);
}

BView* alpha_mixer_getUI(tc_mixer_plugin* self)
{
    return private_of(self)->ui;
}
