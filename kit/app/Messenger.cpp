/*
 * Addresses a handler inside a looper without keeping either alive. A messenger pairs a weak
 * reference to the looper's state with a handler token; lookups and locking go through that
 * reference first, so a state that is gone shows up as an error or a null and not as a dangling
 * pointer. The sends copy the caller's message, let Prepare attach the reply route and pass the
 * copy to deliver. The overload that fills in a BMessage reply then also blocks for the answer.
 */
#include "Messenger.h"

#include "Handler.h"
#include "Looper.h"
#include "Message.h"
#include "private/LooperPrivate.h"
#include "private/MessagePrivate.h"

using kit_private::kNoHandlerToken;
using kit_private::kPreferredHandlerToken;
using kit_private::LooperState;
using kit_private::MessageDelivery;

BMessenger::BMessenger() : fHandlerToken(kNoHandlerToken) {}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
    : fHandlerToken(kNoHandlerToken)
{
    status_t status = B_OK;
    if (handler != nullptr) {
        const BLooper* owner = handler->Looper();
        // A handler that belongs to no looper cannot be addressed. The messenger then stays unset,
        // as it does for a mismatched looper and for two null arguments.
        if (owner == nullptr)
            status = B_BAD_HANDLER;
        else if (looper != nullptr && looper != owner)
            status = B_MISMATCHED_VALUES;
        else
            LooperState::Set(*this, LooperState::Of(owner), handler->Token());
    } else if (looper != nullptr) {
        LooperState::Set(*this, LooperState::Of(looper), kPreferredHandlerToken);
    } else {
        status = B_BAD_VALUE;
    }
    if (result != nullptr)
        *result = status;
}

BMessenger::BMessenger(const BMessenger& other) = default;
BMessenger& BMessenger::operator=(const BMessenger& other) = default;
BMessenger::~BMessenger() = default;

bool BMessenger::operator==(const BMessenger& other) const
{
    // When neither side orders before the other, both refer to the same state. This still works
    // after that state is destroyed, when lock() would return null for any messenger. Two default
    // messengers compare equal.
    return !fLooper.owner_before(other.fLooper) && !other.fLooper.owner_before(fLooper) &&
           fHandlerToken == other.fHandlerToken;
}

bool BMessenger::IsValid() const
{
    std::shared_ptr<LooperState> state = fLooper.lock();
    return state && state->Accepting() && state->HasHandler(fHandlerToken);
}

bool BMessenger::IsTargetLocal() const
{
    return IsValid();
}

BHandler* BMessenger::Target(BLooper** looper) const
{
    std::shared_ptr<LooperState> state = fLooper.lock();
    BLooper* owner = state ? state->Looper() : nullptr;
    if (looper != nullptr)
        *looper = owner;
    // For the preferred handler the result is null although *looper is filled in, so a caller
    // tells it from a dead target by the looper.
    if (owner == nullptr || fHandlerToken == kPreferredHandlerToken)
        return nullptr;
    return state->FindHandler(fHandlerToken);
}

bool BMessenger::LockTarget() const
{
    return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
    std::shared_ptr<LooperState> state = fLooper.lock();
    if (!state)
        return B_BAD_PORT_ID;
    return state->Lock(timeout);
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
    BMessage message(command);
    return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
    return SendMessage(message, replyTo != nullptr ? BMessenger(replyTo) : BMessenger(), timeout);
}

status_t BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout) const
{
    if (message == nullptr)
        return B_BAD_VALUE;
    auto copy = std::make_unique<BMessage>(*message);
    MessageDelivery::Prepare(*copy, replyTo, nullptr, false);
    return kit_private::deliver(*this, std::move(copy), timeout);
}

status_t BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
    BMessage message(command);
    return SendMessage(&message, reply);
}

status_t BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t deliveryTimeout,
                                 bigtime_t replyTimeout) const
{
    if (message == nullptr || reply == nullptr)
        return B_BAD_VALUE;
    std::shared_ptr<LooperState> state = fLooper.lock();
    if (!state || !state->Accepting())
        return B_BAD_PORT_ID;
    // The target cannot dispatch while we hold its lock: waiting would never end.
    if (state->IsLockedByCaller())
        return B_MESSAGE_TO_SELF;
    // The waiter is shared because the posted copy can outlive this call: after a timeout here the
    // target may still get to the message and answer it.
    auto waiter = std::make_shared<kit_private::ReplyWaiter>();
    auto copy = std::make_unique<BMessage>(*message);
    MessageDelivery::Prepare(*copy, BMessenger(), waiter, false);
    status_t status = kit_private::deliver(*this, std::move(copy), deliveryTimeout);
    if (status != B_OK)
        return status;
    std::unique_ptr<BMessage> answer = waiter->Wait(replyTimeout);
    if (!answer)
        return B_TIMED_OUT;
    MessageDelivery::Adopt(*reply, std::move(*answer));
    return B_OK;
}
