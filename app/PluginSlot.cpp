/*
 * Maps each call in the enumeration to a string literal, so callers may keep the pointer and must
 * not free it.
 */
#include "PluginSlot.h"

const char* slot_name(PluginSlot slot)
{
    // Without a default label, a compiler can warn when a newly added call has no case here.
    switch (slot) {
    case PluginSlot::kGetPlugins:
        return "get_plugins";
    case PluginSlot::kInstantiate:
        return "instantiate";
    case PluginSlot::kStart:
        return "start";
    case PluginSlot::kStop:
        return "stop";
    case PluginSlot::kRun:
        return "run";
    case PluginSlot::kExit:
        return "exit";
    case PluginSlot::kFree:
        return "free";
    case PluginSlot::kLock:
        return "lock";
    case PluginSlot::kUnlock:
        return "unlock";
    case PluginSlot::kGetUI:
        return "getUI";
    case PluginSlot::kGetFrame:
        return "getFrame";
    case PluginSlot::kOutputSize:
        return "outputSize";
    case PluginSlot::kNextFrameTime:
        return "nextFrameTime";
    case PluginSlot::kMix:
        return "mix";
    case PluginSlot::kGetOutputSize:
        return "getOutputSize";
    case PluginSlot::kFilter:
        return "filter";
    case PluginSlot::kOutput:
        return "output";
    }
    // Reached only by a value without a case, so the result is never null.
    return "unknown";
}
