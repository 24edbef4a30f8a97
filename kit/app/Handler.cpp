#include "Handler.h"

#include <algorithm>

#include "AppDefs.h"
#include "Looper.h"
#include "Message.h"
#include "MessageFilter.h"

namespace
{

std::atomic<int32> sNextToken{1};

} // namespace

BHandler::BHandler(const char* name)
    : fName(name != nullptr ? name : ""), fLooper(nullptr), fNextHandler(nullptr),
      fToken(sNextToken.fetch_add(1))
{
}

BHandler::~BHandler()
{
    BLooper* looper = fLooper.load();
    if (looper != nullptr && looper != this)
        looper->RemoveHandler(this);
    for (BMessageFilter* filter : fFilters)
        delete filter;
}

void BHandler::MessageReceived(BMessage* message)
{
    if (fNextHandler != nullptr) {
        fNextHandler->MessageReceived(message);
        return;
    }
    if (message->IsSourceWaiting())
        message->SendReply(B_MESSAGE_NOT_UNDERSTOOD);
}

BLooper* BHandler::Looper() const
{
    return fLooper.load();
}

void BHandler::SetName(const char* name)
{
    fName = name != nullptr ? name : "";
}

const char* BHandler::Name() const
{
    return fName.empty() ? nullptr : fName.c_str();
}

void BHandler::SetNextHandler(BHandler* handler)
{
    fNextHandler = handler != this ? handler : nullptr;
}

BHandler* BHandler::NextHandler() const
{
    return fNextHandler;
}

void BHandler::AddFilter(BMessageFilter* filter)
{
    if (filter == nullptr || filter->Looper() != nullptr)
        return;
    filter->SetLooper(Looper());
    fFilters.push_back(filter);
}

bool BHandler::RemoveFilter(BMessageFilter* filter)
{
    auto it = std::find(fFilters.begin(), fFilters.end(), filter);
    if (it == fFilters.end())
        return false;
    fFilters.erase(it);
    filter->SetLooper(nullptr);
    return true;
}

bool BHandler::LockLooper()
{
    return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
    BLooper* looper = Looper();
    if (looper == nullptr)
        return B_BAD_VALUE;
    status_t status = looper->LockWithTimeout(timeout);
    if (status != B_OK)
        return status;
    // The handler may have moved while we waited.
    if (Looper() != looper) {
        looper->Unlock();
        return B_MISMATCHED_VALUES;
    }
    return B_OK;
}

void BHandler::UnlockLooper()
{
    BLooper* looper = Looper();
    if (looper != nullptr)
        looper->Unlock();
}

void BHandler::SetLooper(BLooper* looper)
{
    fLooper.store(looper);
    for (BMessageFilter* filter : fFilters)
        filter->SetLooper(looper);
}
