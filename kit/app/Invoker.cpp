/*
 * Pairs a message with a target and sends it on Invoke. The target is held either as a messenger
 * or, for a handler that has no looper yet, as a plain pointer in fTargetHandler that is turned
 * into a messenger when needed. The invoker owns its message, but not its target or reply handler.
 */
#include "Invoker.h"

#include "Handler.h"
#include "Looper.h"

BInvoker::BInvoker() : fMessage(nullptr), fTargetHandler(nullptr), fReplyTo(nullptr) {}

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
    : fMessage(message), fTargetHandler(nullptr), fReplyTo(nullptr)
{
    SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target)
    : fMessage(message), fMessenger(target), fTargetHandler(nullptr), fReplyTo(nullptr)
{
}

BInvoker::~BInvoker()
{
    delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
    // Setting the same message again must not delete it.
    if (message != fMessage)
        delete fMessage;
    fMessage = message;
    return B_OK;
}

BMessage* BInvoker::Message() const
{
    return fMessage;
}

uint32 BInvoker::Command() const
{
    return fMessage != nullptr ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
    fMessenger = BMessenger();
    fTargetHandler = nullptr;
    if (handler == nullptr && looper == nullptr)
        return B_OK;
    // The handler may join a looper later, so the pointer is kept instead of a messenger.
    if (handler != nullptr && looper == nullptr && handler->Looper() == nullptr) {
        fTargetHandler = handler;
        return B_OK;
    }
    status_t status;
    fMessenger = BMessenger(handler, looper, &status);
    return status;
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
    fTargetHandler = nullptr;
    fMessenger = messenger;
    return B_OK;
}

bool BInvoker::IsTargetLocal() const
{
    return fTargetHandler != nullptr || fMessenger.IsTargetLocal();
}

BHandler* BInvoker::Target(BLooper** looper) const
{
    if (fTargetHandler != nullptr) {
        if (looper != nullptr)
            *looper = fTargetHandler->Looper();
        return const_cast<BHandler*>(fTargetHandler);
    }
    return fMessenger.Target(looper);
}

BMessenger BInvoker::Messenger() const
{
    // Built anew on each call, so Invoke picks up a looper the handler has joined since SetTarget.
    if (fTargetHandler != nullptr)
        return BMessenger(fTargetHandler);
    return fMessenger;
}

status_t BInvoker::SetHandlerForReply(BHandler* handler)
{
    fReplyTo = handler;
    return B_OK;
}

BHandler* BInvoker::HandlerForReply() const
{
    return fReplyTo;
}

status_t BInvoker::Invoke(BMessage* message)
{
    // A message passed in replaces the stored one for this call only.
    if (message == nullptr)
        message = fMessage;
    if (message == nullptr)
        return B_BAD_VALUE;
    BMessenger target = Messenger();
    // A pending handler gives B_BAD_HANDLER; otherwise the messenger itself is invalid.
    if (!target.IsValid())
        return fTargetHandler != nullptr ? B_BAD_HANDLER : B_BAD_PORT_ID;
    return target.SendMessage(message, fReplyTo);
}
