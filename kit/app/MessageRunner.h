#pragma once
// Posts a copy of a message to a target every interval.

#include "Message.h"
#include "Messenger.h"

class BMessageRunner {
public:
    // count -1 posts for ever.
    BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
                   int32 count = -1);
    BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval, int32 count,
                   BMessenger replyTo);
    ~BMessageRunner();

    status_t InitCheck() const;
    // The next period is counted from this call.
    status_t SetInterval(bigtime_t interval);
    status_t SetCount(int32 count);
    status_t GetInfo(bigtime_t* interval, int32* count) const;

    BMessageRunner(const BMessageRunner&) = delete;
    BMessageRunner& operator=(const BMessageRunner&) = delete;

private:
    int32 fToken;
    status_t fStatus;
};
