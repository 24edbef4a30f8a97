#pragma once
// The calls the host makes into a plug-in, by name: for the record of calls
// in progress and for what the performer is told.

#include <SupportDefs.h>

enum class PluginSlot : uint32 {
    kGetPlugins,
    kInstantiate,
    kStart,
    kStop,
    kRun,
    kExit,
    kFree,
    kLock,
    kUnlock,
    kGetUI,
    kGetFrame,
    kOutputSize,
    kNextFrameTime,
    kMix,
    kGetOutputSize,
    kFilter,
    kOutput,
};

// "filter", "getOutputSize", ...: the slot's name in the plug-in contract.
const char* slot_name(PluginSlot slot);
