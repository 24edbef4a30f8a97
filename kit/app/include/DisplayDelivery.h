#pragma once
// What the window and display code may do to messages that only the kit does.

#include "Message.h"
#include "Messenger.h"

namespace kit_private
{

// Marks a message as dropped by a drag: WasDropped() turns true and
// DropPoint() returns `dropPoint` (screen coordinates) and `offset`.
void mark_dropped(BMessage* message, BPoint dropPoint, BPoint offset);

// Queues a copy of `message` for `target` marked as coming from the display
// (B_REMOTE_SOURCE for message filters). Waits at most `timeout` for room in
// the queue; the default never waits (B_WOULD_BLOCK when the queue is full).
status_t post_remote_message(const BMessenger& target, const BMessage* message,
                             bigtime_t timeout = 0);

bool is_remote_message(const BMessage* message);

} // namespace kit_private
