/*
 * Prefers the messenger in the message, falls back to one made from the window pointer, and
 * returns nothing when both are missing.
 */
#include "DefaultOutput.h"

#include <Looper.h>

std::optional<BMessenger> default_output_of(const BMessage* message)
{
    BMessenger messenger;
    if (message->FindMessenger("messenger", &messenger) == B_OK)
        return messenger;
    void* window;
    if (message->FindPointer("window", &window) != B_OK)
        return std::nullopt;
    return BMessenger(static_cast<BLooper*>(window));
}
