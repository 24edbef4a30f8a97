/*
 * Looks up details of the event in the message the view's window is handling, and uses a fallback
 * when the view has no window or the window has no current message.
 */
#include "private/CurrentEvent.h"

#include "InterfaceDefs.h"
#include "OS.h"
#include "View.h"
#include "Window.h"

namespace kit_private
{

namespace
{

const BMessage* current_message(const BView* view)
{
    BWindow* window = view->Window();
    return window ? window->CurrentMessage() : nullptr;
}

} // namespace

uint32 event_modifiers(const BView* view)
{
    int32 mods = 0;
    // The live key state may have changed since the event was queued, so the modifiers stored in
    // the message come first.
    if (const BMessage* m = current_message(view); m && m->FindInt32("modifiers", &mods) == B_OK)
        return uint32(mods);
    return modifiers();
}

int32 event_clicks(const BView* view)
{
    int32 clicks = 1;
    if (const BMessage* m = current_message(view))
        m->FindInt32("clicks", &clicks);
    return clicks;
}

bigtime_t event_when(const BView* view)
{
    int64 when = system_time();
    if (const BMessage* m = current_message(view))
        m->FindInt64("when", &when);
    return when;
}

} // namespace kit_private
