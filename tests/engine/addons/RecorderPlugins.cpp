// "recorder_plugins": a mixer, two filters and an output that log their calls.

#include "Recorders.h"

namespace {

void* instantiate_tag_a(void*) { return instantiate_recorder_filter("A"); }
void* instantiate_tag_b(void*) { return instantiate_recorder_filter("B"); }

tc_plugin gMixer = {TC_MIXER_PLUGIN, "Recorder Mixer", instantiate_recorder_mixer};
tc_plugin gTagA = {TC_FILTER_PLUGIN, "Tag A", instantiate_tag_a};
tc_plugin gTagB = {TC_FILTER_PLUGIN, "Tag B", instantiate_tag_b};
tc_plugin gOutput = {TC_OUTPUT_PLUGIN, "Recorder Output", instantiate_recorder_output};
tc_plugin* gPlugins[] = {&gMixer, &gTagA, &gTagB, &gOutput, nullptr};

} // namespace

TC_EXPORT tc_plugin** get_plugins()
{
    return gPlugins;
}
