#pragma once
// A filter that sees messages before their handler.

#include "SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;
class BMessageFilter;

enum filter_result { B_SKIP_MESSAGE, B_DISPATCH_MESSAGE };

enum message_delivery { B_ANY_DELIVERY, B_DROPPED_DELIVERY, B_PROGRAMMED_DELIVERY };

// Input events from the display count as remote; messages posted inside the
// program are local.
enum message_source { B_ANY_SOURCE, B_REMOTE_SOURCE, B_LOCAL_SOURCE };

typedef filter_result (*filter_hook)(BMessage* message, BHandler** target, BMessageFilter* filter);

class BMessageFilter
{
public:
    BMessageFilter(uint32 what, filter_hook func = nullptr);
    BMessageFilter(message_delivery delivery, message_source source, filter_hook func = nullptr);
    BMessageFilter(message_delivery delivery, message_source source, uint32 what,
                   filter_hook func = nullptr);
    virtual ~BMessageFilter();

    virtual filter_result Filter(BMessage* message, BHandler** target);

    message_delivery MessageDelivery() const { return fDelivery; }
    message_source MessageSource() const { return fSource; }
    uint32 Command() const { return fWhat; }
    bool FiltersAnyCommand() const { return fAnyCommand; }
    BLooper* Looper() const { return fLooper; }

private:
    friend class BLooper;
    friend class BHandler;
    message_delivery fDelivery;
    message_source fSource;
    uint32 fWhat;
    bool fAnyCommand;
    filter_hook fHook;
    BLooper* fLooper;

public:
    // Kit-internal: whether this filter applies to the message at all.
    bool Matches(const BMessage* message) const;
    filter_hook Hook() const { return fHook; }
    void SetLooper(BLooper* looper) { fLooper = looper; }
};
