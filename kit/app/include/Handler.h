#pragma once
// Something that handles messages inside a looper.

#include <atomic>
#include <string>
#include <vector>

#include "SupportDefs.h"

class BLooper;
class BMessage;
class BMessageFilter;

// Scripting reaches a handler by B_GET_PROPERTY, B_SET_PROPERTY and
// B_COUNT_PROPERTIES messages whose specifiers (Message.h) name a property.
// Before such a message is dispatched its specifiers are resolved: starting
// at the target, the handler is asked about the current specifier by
// ResolveSpecifier and names the handler that goes on with it:
//  - itself, leaving the specifier current, when it answers the property
//    (it then gets the message in MessageReceived);
//  - another handler of its looper after popping the specifier (a window's
//    view, a view's child), which is asked about the next one;
//  - a handler of another looper, to which the message is sent on;
//  - null when it has replied itself, which the default does for any
//    property it does not know.
// Every request is answered with B_REPLY holding "error": B_OK and, for a
// get or count, "result"; or the failure and a readable "message". A set
// takes its value from "data". B_GET_SUPPORTED_SUITES (or getting "Suites")
// answers with GetSupportedSuites: the suites in "suites" and one message
// per property in "properties" (PropertyInfo.h). A handler answers
// scripting requests that reach it itself; they never go on to the next
// handler.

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

    // Every handler answers "Suites" and "Name" (get).
    virtual BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
                                       int32 form, const char* property);
    virtual status_t GetSupportedSuites(BMessage* data);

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
