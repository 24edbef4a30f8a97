#pragma once
// A thread with a bounded message queue that dispatches to its handlers.

#include <memory>

#include "Handler.h"
#include "Message.h"
#include "OS.h"

class BMessageFilter;

#define B_LOOPER_PORT_DEFAULT_CAPACITY 200

namespace kit_private
{
struct LooperState;
}

// A new looper is locked by the thread that constructs it, so that thread can
// set it up; Run (or RunOnCurrentThread) releases that lock. Messages posted
// before Run wait in the queue. Run names the thread after the looper and
// sets its priority as spawn_thread does (best effort: Linux lets ordinary
// processes lower priorities only).
class BLooper : public BHandler
{
public:
    explicit BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY,
                     int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
    ~BLooper() override;

    // Starts the looper's thread and returns its id.
    virtual thread_id Run();
    // Ends the loop and deletes the object. On the looper's own thread it
    // returns, and the object is deleted once the current message is done
    // (DispatchFinished is then skipped). From another thread (which should
    // hold the lock; Quit takes it otherwise) it stops the loop, waits for the
    // thread to end and deletes the object before returning. A looper that was
    // never Run is deleted at once. Queued messages are deleted unanswered,
    // which releases senders waiting for replies with B_NO_REPLY.
    virtual void Quit();
    virtual bool QuitRequested();

    virtual void DispatchMessage(BMessage* message, BHandler* handler);
    void MessageReceived(BMessage* message) override;

    // Never waits for room in the queue: B_WOULD_BLOCK when it is full,
    // B_BAD_PORT_ID once the looper quits. Without a handler the message goes
    // to the looper itself (or, for the three-argument forms, to the
    // preferred handler).
    status_t PostMessage(uint32 command);
    status_t PostMessage(BMessage* message);
    status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = nullptr);
    status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = nullptr);

    // Recursive for the holding thread; fails once the looper is gone.
    bool Lock();
    status_t LockWithTimeout(bigtime_t timeout);
    void Unlock();
    bool IsLocked() const;
    thread_id LockingThread() const;
    int32 CountLocks() const;

    thread_id Thread() const;
    BMessage* CurrentMessage() const;
    BMessage* DetachCurrentMessage();
    // A message is in the queue, not yet being handled.
    bool IsMessageWaiting() const;

    // Handlers and filters change with the looper locked. A handler added
    // without a next handler gets the looper as its next one.
    void AddHandler(BHandler* handler);
    bool RemoveHandler(BHandler* handler);
    int32 CountHandlers() const;
    BHandler* HandlerAt(int32 index) const;
    int32 IndexOf(BHandler* handler) const;
    BHandler* PreferredHandler() const;
    void SetPreferredHandler(BHandler* handler);

    // Filters run on every message before any handler sees it, then the
    // target handler's own filters. A filter may skip the message or point it
    // at another handler of this looper. The looper owns its common filters.
    void AddCommonFilter(BMessageFilter* filter);
    bool RemoveCommonFilter(BMessageFilter* filter);

    static BLooper* LooperForThread(thread_id thread);

protected:
    // Kit-internal hook: runs the loop on the calling thread (BApplication::Run).
    void RunOnCurrentThread();
    // Kit-internal hook: called after every dispatched message (windows flush here).
    virtual void DispatchFinished();

private:
    friend struct kit_private::LooperState;
    std::shared_ptr<kit_private::LooperState> fState;
};
