#pragma once
// Every call into a plug-in goes through here: made inside the fault guard,
// counted in the record of calls in progress, and shown on the board of the
// lane whose thread makes it, so that its waiter sees a call that hangs. A
// call that faults or throws fails its plug-in and returns false; a plug-in
// that is no longer usable is not called at all (false too). An instance
// with no site (one a test installed by hand) is still guarded, but nobody
// is told of its faults.
//
//   plugin_call(site, PluginSlot::kFilter, [&] { filter->filter(filter, frame); });

#include <type_traits>

#include <FaultGuard.h>

#include "PluginSlot.h"

class PluginSite;

bool plugin_call_guarded(PluginSite* site, PluginSlot slot, guarded_func call, void* data);

template <typename F> bool plugin_call(PluginSite* site, PluginSlot slot, F&& call)
{
    return plugin_call_guarded(
        site, slot, [](void* data) { (*static_cast<std::remove_reference_t<F>*>(data))(); },
        const_cast<void*>(static_cast<const void*>(&call)));
}
