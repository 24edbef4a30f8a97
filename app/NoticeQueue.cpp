/*
 * Sends each notice with a zero timeout and, when the target is full, parks a copy whose retry
 * message, sent to the owner at intervals, has it call Retry until the queue is empty.
 */
#include "NoticeQueue.h"

#include <Looper.h>

NoticeQueue::NoticeQueue(BLooper* owner) : fOwner(owner) {}

bool NoticeQueue::TryToDeliver(const BMessenger& target, BMessage& notice)
{
    const status_t status = target.SendMessage(&notice, static_cast<BHandler*>(nullptr), 0);
    // Delivered, or the target is gone and never will have room.
    return status != B_WOULD_BLOCK && status != B_TIMED_OUT;
}

void NoticeQueue::Post(const BMessenger& target, const BMessage& notice)
{
    BMessage copy(notice);
    // One waiting notice holds back every later one, whatever its target, so none overtakes
    // another.
    if (fWaiting.empty() && TryToDeliver(target, copy))
        return;
    fWaiting.emplace_back(target, std::move(copy));
    if (fRunner == nullptr) {
        BMessage retry(kRetry);
        fRunner = std::make_unique<BMessageRunner>(BMessenger(fOwner), &retry, kRetryIntervalUs);
    }
}

void NoticeQueue::Retry()
{
    while (!fWaiting.empty() && TryToDeliver(fWaiting.front().first, fWaiting.front().second))
        fWaiting.pop_front();
    if (fWaiting.empty())
        fRunner.reset();
}
