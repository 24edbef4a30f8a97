#pragma once
// How a message travels: its target inside the looper, where replies go, and
// the marks the kit puts on it (dropped, remote). The fields of a message are
// its content; this record is about the one hand-over it is part of.

#include <condition_variable>
#include <memory>
#include <mutex>

#include "Message.h"
#include "Messenger.h"

namespace kit_private
{

// Handler tokens are positive; these two are the targets a messenger may
// name besides a handler.
inline constexpr int32 kPreferredHandlerToken = -1;
inline constexpr int32 kNoHandlerToken = -2;

// A sender blocked in SendMessage until its reply, or B_NO_REPLY, arrives.
struct ReplyWaiter {
    // The first answer wins; later ones are dropped.
    void Deliver(std::unique_ptr<BMessage> reply);
    // Returns the answer, or null when `timeout` passed first.
    std::unique_ptr<BMessage> Wait(bigtime_t timeout);

private:
    std::mutex fMutex;
    std::condition_variable fAnswered;
    bool fDone = false;
    std::unique_ptr<BMessage> fReply;
};

struct MessageDelivery {
    int32 targetToken = kPreferredHandlerToken;
    bool remote = false;
    bool dropped = false;
    BPoint dropPoint;
    BPoint dropOffset;
    BMessenger replyTo;
    std::shared_ptr<ReplyWaiter> waiter;
    bool replied = false;
    bool isReply = false;
    std::shared_ptr<const BMessage> previous;

    // The record of `message`, created on first use.
    static MessageDelivery& Of(BMessage& message);
    static const MessageDelivery* Find(const BMessage& message);

    // Starts a new hand-over: forgets the previous target and reply route but
    // keeps the drop marks, which belong to the content.
    static void Prepare(BMessage& message, const BMessenger& replyTo,
                        std::shared_ptr<ReplyWaiter> waiter, bool remote);
    // Moves everything, hand-over included, from `from` into `to`.
    static void Adopt(BMessage& to, BMessage&& from);
    // Answers a waiting sender with B_NO_REPLY if nobody replied.
    static void ReleaseWaiter(BMessage& message);
};

} // namespace kit_private
