#pragma once
// Something that handles messages inside a looper.

#include <atomic>
#include <string>
#include <vector>

#include "SupportDefs.h"

class BLooper;
class BMessage;
class BMessageFilter;

namespace kit_private
{
struct LooperState;
}

class BHandler
{
public:
    explicit BHandler(const char* name = nullptr);
    virtual ~BHandler();

    virtual void MessageReceived(BMessage* message);

    BLooper* Looper() const;
    void SetName(const char* name);
    const char* Name() const;
    virtual void SetNextHandler(BHandler* handler);
    BHandler* NextHandler() const;

    virtual void AddFilter(BMessageFilter* filter);
    virtual bool RemoveFilter(BMessageFilter* filter);

    bool LockLooper();
    status_t LockLooperWithTimeout(bigtime_t timeout);
    void UnlockLooper();

private:
    friend class BLooper;
    friend struct kit_private::LooperState;
    void SetLooper(BLooper* looper);

    std::string fName;
    // Read by messengers on other threads.
    std::atomic<BLooper*> fLooper;
    BHandler* fNextHandler;
    std::vector<BMessageFilter*> fFilters;
    int32 fToken;

public:
    // Kit-internal: the handler's registry token, used by messengers.
    int32 Token() const { return fToken; }
};
