// The experimental mixer's glue and the library's one-row table.

#include "BlendlabUI.h"
#include "ExpMix.h"
#include "MixerGlue.h"
#include "TCPlugin.h"

namespace
{

// What one instance carries: the worker that mixes and the view that sets it.
struct exp_mixer_private {
    ExpMix* mixer;
    BlendlabUI* ui;
};

using Glue = MixerGlue<exp_mixer_private>;

// This and the next three are plain functions so that their addresses can fill the instance's
// table.
void exp_mixer_mix(tc_mixer_plugin* self, BBitmap* first, BBitmap* second, BBitmap* output)
{
    Glue::Mix(self, first, second, output);
}

void exp_mixer_free(tc_mixer_plugin* self)
{
    Glue::Free(self);
}

BRect exp_mixer_getOutputSize(tc_mixer_plugin* self, BRect first, BRect second)
{
    return Glue::OutputSize(self, first, second);
}

BView* exp_mixer_getUI(tc_mixer_plugin* self)
{
    return Glue::UI(self);
}

void* instantiate_exp_mixer(void*)
{
    // The entries are matched by position, so their order matters; the last slot is left null.
    return Glue::Instantiate<ExpMix, BlendlabUI>(
        BRect(0, 0, 249, 69),
        {exp_mixer_mix, exp_mixer_free, exp_mixer_getOutputSize, exp_mixer_getUI, nullptr});
}

tc_plugin this_plugin = {TC_MIXER_PLUGIN, "Experimental Mixer", instantiate_exp_mixer};

// The null entry marks the end, as no count goes with the table.
tc_plugin* plugins[] = {&this_plugin, nullptr};

} // namespace

TC_EXPORT tc_plugin** get_plugins()
{
    return plugins;
}
