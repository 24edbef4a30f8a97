#pragma once
// A looper that keeps a copy of every message it gets, standing in for a
// window, the application object or the pipeline in engine tests.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include <Looper.h>
#include <Message.h>

class BBitmap;
#include <TCMessages.h>

class MessageLog : public BLooper {
public:
    typedef std::function<void(BMessage*)> hook_func;

    explicit MessageLog(const char* name = "message log",
                        int32 capacity = B_LOOPER_PORT_DEFAULT_CAPACITY)
        : BLooper(name, B_NORMAL_PRIORITY, capacity)
    {
    }

    // Runs on the looper thread for every message, once it is kept: a hook
    // that answers the sender (which may then go on at once) cannot let the
    // sender see the log without the message.
    void SetHook(hook_func hook)
    {
        std::lock_guard<std::mutex> guard(fLock);
        fHook = std::move(hook);
    }

    void MessageReceived(BMessage* message) override
    {
        hook_func hook;
        {
            std::lock_guard<std::mutex> guard(fLock);
            hook = fHook;
            // A fence is answered by being handled; it is not kept.
            if (message->what != TC_DRAW_FENCE)
                fMessages.push_back(*message);
            fChanged.notify_all();
        }
        if (hook)
            hook(message);
        // Waiters may be waiting for what the hook did.
        std::lock_guard<std::mutex> guard(fLock);
        fChanged.notify_all();
    }

    std::vector<BMessage> Messages()
    {
        std::lock_guard<std::mutex> guard(fLock);
        return fMessages;
    }

    std::vector<BMessage> Take()
    {
        std::lock_guard<std::mutex> guard(fLock);
        std::vector<BMessage> taken;
        taken.swap(fMessages);
        return taken;
    }

    // Waits (5 s at most) until `done` holds for the messages kept so far.
    bool WaitFor(const std::function<bool(const std::vector<BMessage>&)>& done)
    {
        std::unique_lock<std::mutex> lock(fLock);
        return fChanged.wait_for(lock, std::chrono::seconds(5), [&] { return done(fMessages); });
    }

    bool WaitForCount(uint32 what, size_t count)
    {
        return WaitFor([&](const std::vector<BMessage>& messages) {
            size_t seen = 0;
            for (const BMessage& message : messages)
                seen += message.what == what ? 1 : 0;
            return seen >= count;
        });
    }

    // Stops the looper thread and deletes the object.
    void Stop()
    {
        if (Lock())
            Quit();
    }

private:
    std::mutex fLock;
    std::condition_variable fChanged;
    std::vector<BMessage> fMessages;
    hook_func fHook;
};

// The frame a 'draw' names, or null for any other message and for colour bars.
inline BBitmap* frame_of_draw(const BMessage* message)
{
    void* bitmap = nullptr;
    if (message->what != TC_DRAW || message->FindPointer("bitmap", &bitmap) != B_OK)
        return nullptr;
    return static_cast<BBitmap*>(bitmap);
}

inline size_t count_of(const std::vector<BMessage>& messages, uint32 what)
{
    size_t seen = 0;
    for (const BMessage& message : messages)
        seen += message.what == what ? 1 : 0;
    return seen;
}
