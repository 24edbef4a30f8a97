#pragma once
// Every call into a plug-in goes through here: made inside the fault guard,
// counted in the record of calls in progress, and shown on the board of the
// lane whose thread makes it, so that its waiter sees a call that hangs. A
// call that faults or throws fails its plug-in and returns false; a plug-in
// that is no longer usable is not called at all (false too). An instance
// with no site (one a test installed by hand) is still guarded, but nobody
// is told of its faults.
//
// The call is taken by value, so what it captures is copied before the
// call begins, and a value it returns is handed back only once it has
// returned: a call given up as hung, should it ever return, then writes into
// nothing of its waiter's. Capture the inputs by value:
//
//   plugin_call(site, PluginSlot::kFilter, [filter, frame] { filter->filter(filter, frame); });
//   std::optional<BRect> size =
//       plugin_call(site, PluginSlot::kOutputSize, [source] { return source->outputSize(source);
//       });
//
// A call returning nothing gives true when it returned; one returning a
// value gives it, or nothing.

#include <optional>
#include <type_traits>
#include <utility>

#include <FaultGuard.h>

#include "PluginSlot.h"

class PluginSite;

bool plugin_call_guarded(PluginSite* site, PluginSlot slot, guarded_func call, void* data);

template <typename F> auto plugin_call(PluginSite* site, PluginSlot slot, F call)
{
    using Result = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<Result>) {
        return plugin_call_guarded(
            site, slot, [](void* data) { (*static_cast<F*>(data))(); }, &call);
    } else {
        struct Job {
            F call;
            std::optional<Result> result;
        } job{std::move(call), std::nullopt};
        if (!plugin_call_guarded(
                site, slot,
                [](void* data) {
                    auto* job = static_cast<Job*>(data);
                    job->result.emplace(job->call());
                },
                &job))
            return std::optional<Result>();
        return job.result;
    }
}
