/*
 * Forwards the alpha mixer's plug-in functions to MixerGlue, set up for alpha_mixer_private.
 * instantiate_alpha_mixer hands it those functions, a rectangle and the worker and view types, and
 * ignores its own argument.
 */
#include "AlphaMixer.h"

#include "AlphaMixerUI.h"
#include "MixerGlue.h"
#include "SuperMix.h"

namespace
{

using Glue = MixerGlue<alpha_mixer_private>;

} // namespace

void* instantiate_alpha_mixer(void*)
{
    return Glue::Instantiate<SuperMix, AlphaMixerUI>(
        BRect(0, 0, 199, 69),
        {alpha_mixer_mix, alpha_mixer_free, alpha_mixer_getOutputSize, alpha_mixer_getUI, nullptr});
}

void alpha_mixer_mix(tc_mixer_plugin* self, BBitmap* first, BBitmap* second, BBitmap* output)
{
    Glue::Mix(self, first, second, output);
}

void alpha_mixer_free(tc_mixer_plugin* self)
{
    Glue::Free(self);
}

BRect alpha_mixer_getOutputSize(tc_mixer_plugin* self, BRect first, BRect second)
{
    return Glue::OutputSize(self, first, second);
}

BView* alpha_mixer_getUI(tc_mixer_plugin* self)
{
    return Glue::UI(self);
}
