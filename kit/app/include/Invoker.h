#pragma once
// Something that sends a model message to a target when invoked.

#include "Message.h"
#include "Messenger.h"

class BHandler;
class BLooper;

class BInvoker
{
public:
    BInvoker();
    BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
    BInvoker(BMessage* message, BMessenger target);
    virtual ~BInvoker();

    // Takes ownership of the message.
    virtual status_t SetMessage(BMessage* message);
    BMessage* Message() const;
    uint32 Command() const;

    // A handler without a looper is resolved when the message is sent, so a
    // control may be targeted before it is attached to a window.
    virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
    virtual status_t SetTarget(BMessenger messenger);
    bool IsTargetLocal() const;
    BHandler* Target(BLooper** looper = nullptr) const;
    BMessenger Messenger() const;

    status_t SetHandlerForReply(BHandler* handler);
    BHandler* HandlerForReply() const;

    // Sends a copy of message (or of the model message) to the target.
    virtual status_t Invoke(BMessage* message = nullptr);

    BInvoker(const BInvoker&) = delete;
    BInvoker& operator=(const BInvoker&) = delete;

private:
    BMessage* fMessage;
    BMessenger fMessenger;
    const BHandler* fTargetHandler;
    BHandler* fReplyTo;
};
