#pragma once
// A frei0r filter as a filter plug-in: it works in place on the pipeline's
// frame; the bridge owns the effect's second frame.

#include "Frei0rEffectInfo.h"

// A new tc_filter_plugin, or null when the effect cannot be built.
void* frei0r_filter_instantiate(const Frei0rEffectInfo& info);
