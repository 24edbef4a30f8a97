// The live input library's table. A descriptor's position is its index in
// the host's catalogue, kept across loads, so rows are never reordered.

#include "LiveInput.h"
#include "TCPlugin.h"

namespace
{

tc_plugin live_input = {TC_SOURCE_PLUGIN, "Live Input", live_input_instantiate};

tc_plugin* plugins[] = {
    &live_input,
    nullptr,
};

} // namespace

TC_EXPORT tc_plugin** get_plugins()
{
    return plugins;
}
