#pragma once
// A thread with a bounded message queue that dispatches to its handlers.

#include <memory>

#include "Handler.h"
#include "Message.h"
#include "OS.h"

class BMessageFilter;

#define B_LOOPER_PORT_DEFAULT_CAPACITY 200

namespace kit_private {
struct LooperState;
}

class BLooper : public BHandler {
public:
    explicit BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY,
                     int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
    ~BLooper() override;

    // Starts the looper's thread and returns its id.
    virtual thread_id Run();
    // Ends the loop and deletes the object. Called from the looper's own thread,
    // or from another thread that holds the lock.
    virtual void Quit();
    virtual bool QuitRequested();

    virtual void DispatchMessage(BMessage* message, BHandler* handler);
    void MessageReceived(BMessage* message) override;

    // Never waits for room in the queue.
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

    void AddHandler(BHandler* handler);
    bool RemoveHandler(BHandler* handler);
    int32 CountHandlers() const;
    BHandler* HandlerAt(int32 index) const;
    int32 IndexOf(BHandler* handler) const;
    BHandler* PreferredHandler() const;
    void SetPreferredHandler(BHandler* handler);

    // Filters run on every message before any handler sees it.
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
