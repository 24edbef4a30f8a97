/*
 * Decides whether a filter applies to a message, by command, by whether it was dropped and by
 * whether it came from outside. The constructors choose which criteria count; the drop and remote
 * marks are read from the message's delivery data.
 */
#include "MessageFilter.h"

#include "DisplayDelivery.h"
#include "Message.h"

BMessageFilter::BMessageFilter(uint32 what, filter_hook func)
    : fDelivery(B_ANY_DELIVERY), fSource(B_ANY_SOURCE), fWhat(what), fAnyCommand(false),
      fHook(func), fLooper(nullptr)
{
}

BMessageFilter::BMessageFilter(message_delivery delivery, message_source source, filter_hook func)
    : fDelivery(delivery), fSource(source), fWhat(0), fAnyCommand(true), fHook(func),
      fLooper(nullptr)
{
}

BMessageFilter::BMessageFilter(message_delivery delivery, message_source source, uint32 what,
                               filter_hook func)
    : fDelivery(delivery), fSource(source), fWhat(what), fAnyCommand(false), fHook(func),
      fLooper(nullptr)
{
}

BMessageFilter::~BMessageFilter() = default;

// The default lets every message through unchanged.
filter_result BMessageFilter::Filter(BMessage*, BHandler**)
{
    return B_DISPATCH_MESSAGE;
}

// All criteria must hold. The any-delivery and any-source values fail none of the tests below, and
// fWhat is ignored when fAnyCommand is set.
bool BMessageFilter::Matches(const BMessage* message) const
{
    if (!fAnyCommand && message->what != fWhat)
        return false;
    if (fDelivery == B_DROPPED_DELIVERY && !message->WasDropped())
        return false;
    if (fDelivery == B_PROGRAMMED_DELIVERY && message->WasDropped())
        return false;
    bool remote = kit_private::is_remote_message(message);
    if (fSource == B_REMOTE_SOURCE && !remote)
        return false;
    if (fSource == B_LOCAL_SOURCE && remote)
        return false;
    return true;
}
