#pragma once
// What the event a view is handling says beyond its hook's arguments: the
// modifiers held, the click count, when it happened. Without a current
// message (a direct call) the modifiers held now, one click, now.

#include "SupportDefs.h"

class BView;

namespace kit_private
{

uint32 event_modifiers(const BView* view);
int32 event_clicks(const BView* view);
bigtime_t event_when(const BView* view);

} // namespace kit_private
