#pragma once
// Posts a copy of a message to a target every interval.

#include "Message.h"
#include "Messenger.h"

// The first message goes one interval after construction. Posting never
// blocks the timer: a tick that finds the target's queue full is dropped (and
// not counted), and ticks missed while the timer was late are skipped. The
// runner stops when its count is used up or its target quits.
class BMessageRunner
{
public:
    // count -1 posts for ever. InitCheck gives B_BAD_VALUE for a null
    // message, an interval <= 0 or a count of 0 or below -1, and
    // B_BAD_PORT_ID for a target that is not valid.
    BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
                   int32 count = -1);
    BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval, int32 count,
                   BMessenger replyTo);
    ~BMessageRunner();

    status_t InitCheck() const;
    // The next period is counted from this call.
    status_t SetInterval(bigtime_t interval);
    // The next message goes at `when`, a system_time; the ones after it
    // follow every interval from there. A caller that keeps its own absolute
    // schedule aims each message with this and never drifts; a time already
    // past posts at once.
    status_t SetNextTime(bigtime_t when);
    status_t SetCount(int32 count);
    // B_BAD_VALUE once the runner has stopped.
    status_t GetInfo(bigtime_t* interval, int32* count) const;

    BMessageRunner(const BMessageRunner&) = delete;
    BMessageRunner& operator=(const BMessageRunner&) = delete;

private:
    int32 fToken;
    status_t fStatus;
};
