#pragma once
// The address of a handler in a looper; stays safe to use after the target quits.

#include <memory>

#include "OS.h"
#include "SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

namespace kit_private
{
struct LooperState;
}

class BMessenger
{
public:
    BMessenger();
    BMessenger(const BHandler* handler, const BLooper* looper = nullptr,
               status_t* result = nullptr);
    BMessenger(const BMessenger& other);
    BMessenger& operator=(const BMessenger& other);
    ~BMessenger();

    bool operator==(const BMessenger& other) const;
    bool operator!=(const BMessenger& other) const { return !(*this == other); }

    // False once the target looper has quit (or the handler left it).
    bool IsValid() const;
    bool IsTargetLocal() const;
    BHandler* Target(BLooper** looper) const;
    bool LockTarget() const;
    status_t LockTargetWithTimeout(bigtime_t timeout) const;

    // Delivery blocks while the target's queue is full, up to the timeout
    // (0: B_WOULD_BLOCK at once; passed: B_TIMED_OUT). A caller that holds
    // the target's lock (its own looper's thread, say) gets B_WOULD_BLOCK
    // instead of waiting for room that could never come. A target that quit
    // gives B_BAD_PORT_ID; a handler that left its looper B_BAD_HANDLER.
    status_t SendMessage(uint32 command, BHandler* replyTo = nullptr) const;
    status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr,
                         bigtime_t timeout = B_INFINITE_TIMEOUT) const;
    status_t SendMessage(BMessage* message, BMessenger replyTo,
                         bigtime_t timeout = B_INFINITE_TIMEOUT) const;
    // Waits for the reply; B_NO_REPLY arrives when the target drops the message
    // unanswered. Waiting on a looper whose lock the caller holds would never
    // end, so it fails with B_MESSAGE_TO_SELF; a reply that does not come in
    // time gives B_TIMED_OUT.
    status_t SendMessage(uint32 command, BMessage* reply) const;
    status_t SendMessage(BMessage* message, BMessage* reply,
                         bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
                         bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

private:
    friend struct kit_private::LooperState;
    std::weak_ptr<kit_private::LooperState> fLooper;
    int32 fHandlerToken;
};
