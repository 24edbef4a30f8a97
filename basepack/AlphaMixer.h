#pragma once
// "Alpha Mixer": the glue between the mixer record and its worker and view.

#include "TCPlugin.h"

class AlphaMixerUI;
class SuperMix;

struct alpha_mixer_private {
    SuperMix* mixer;
    AlphaMixerUI* ui;
};

void* instantiate_alpha_mixer(void* argument);

void alpha_mixer_mix(tc_mixer_plugin* self, BBitmap* first, BBitmap* second, BBitmap* output);
void alpha_mixer_free(tc_mixer_plugin* self);
BRect alpha_mixer_getOutputSize(tc_mixer_plugin* self, BRect first, BRect second);
BView* alpha_mixer_getUI(tc_mixer_plugin* self);
