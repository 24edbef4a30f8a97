// "odd_table": a descriptor of no known kind between two valid filters, then
// a mixer whose instantiate always fails.

#include "Recorders.h"

namespace {

void* instantiate_odd_one(void*) { return instantiate_recorder_filter("odd1"); }
void* instantiate_odd_two(void*) { return instantiate_recorder_filter("odd2"); }
void* instantiate_nothing(void*) { return nullptr; }

tc_plugin gOddOne = {TC_FILTER_PLUGIN, "Odd One", instantiate_odd_one};
tc_plugin gNoKind = {7, "No Kind", instantiate_nothing};
tc_plugin gOddTwo = {TC_FILTER_PLUGIN, "Odd Two", instantiate_odd_two};
tc_plugin gNullMixer = {TC_MIXER_PLUGIN, "Null Mixer", instantiate_nothing};
tc_plugin* gPlugins[] = {&gOddOne, &gNoKind, &gOddTwo, &gNullMixer, nullptr};

} // namespace

TC_EXPORT tc_plugin** get_plugins()
{
    return gPlugins;
}
