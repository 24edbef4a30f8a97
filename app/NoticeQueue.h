#pragma once
// Notices to loopers that the sender must never wait for, because they may
// be waiting for the sender (the patch bay waits for the application while
// it asks for a settings view; the application waits for the plug-in
// manager while it asks for the catalogue). A notice goes at once when its
// target has room; otherwise it is kept, with every later one, and tried
// again in order until it goes through or its target is gone. Nothing is
// lost to a full queue, and nobody waits.

#include <deque>
#include <memory>
#include <utility>

#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>

class BLooper;

class NoticeQueue
{
public:
    // Sent to the owner while notices wait; its handler calls Retry.
    static constexpr uint32 kRetry = 'ntry';
    static constexpr bigtime_t kRetryIntervalUs = 10000;

    // On the owner's thread only.
    explicit NoticeQueue(BLooper* owner);

    void Post(const BMessenger& target, const BMessage& notice);
    void Retry();
    bool Waiting() const { return !fWaiting.empty(); }

private:
    // False while the target has no room.
    static bool TryToDeliver(const BMessenger& target, BMessage& notice);

    BLooper* fOwner;
    std::deque<std::pair<BMessenger, BMessage>> fWaiting;
    std::unique_ptr<BMessageRunner> fRunner;
};
