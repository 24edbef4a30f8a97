/*
 * Gives an object that receives messages its name, token, filters and place in a chain of
 * handlers. A looper finds the handler by token and, for a message with specifiers, asks
 * ResolveSpecifier whether the request can be answered here before MessageReceived is called.
 * Script commands are answered on the spot, with a result or an error, while other messages travel
 * along fNextHandler. Filters follow the handler's looper pointer and belong to the handler until
 * removed.
 */
#include "Handler.h"

#include <algorithm>

#include "AppDefs.h"
#include "Looper.h"
#include "Message.h"
#include "MessageFilter.h"
#include "PropertyInfo.h"
#include "ScriptReplies.h"

using namespace kit_private;

namespace
{

// Atomic, so handlers built on different threads still get distinct tokens; queued messages name
// their target by token, not by pointer.
std::atomic<int32> sNextToken{1};

enum { kSuites = 1, kName };

// FindMatch's result is used as an index into this table, and extra_data then tells which property
// was hit. The empty entry ends the list.
const property_info kHandlerProperties[] = {
    {"Suites", {B_GET_PROPERTY}, {}, "the suites and properties the handler answers", kSuites, {}},
    {"Name", {B_GET_PROPERTY}, {}, "string: the handler's name", kName, {B_STRING_TYPE}},
    {},
};

bool is_script_command(uint32 what)
{
    return what == B_GET_PROPERTY || what == B_SET_PROPERTY || what == B_COUNT_PROPERTIES ||
           what == B_GET_SUPPORTED_SUITES;
}

// Builds the text for error replies: property "View" with reverse index 2 gives "View" -2. If the
// expected field is missing, only the quoted property is left.
std::string describe_specifier(const BMessage* specifier, int32 form, const char* property)
{
    std::string text = std::string("\"") + (property != nullptr ? property : "") + "\"";
    int32 index = 0;
    const char* name = nullptr;
    if (form == B_INDEX_SPECIFIER && specifier->FindInt32("index", &index) == B_OK)
        text += " " + std::to_string(index);
    else if (form == B_REVERSE_INDEX_SPECIFIER && specifier->FindInt32("index", &index) == B_OK)
        text += " " + std::to_string(-index);
    else if (form == B_NAME_SPECIFIER && specifier->FindString("name", &name) == B_OK)
        text += std::string(" \"") + name + "\"";
    return text;
}

} // namespace

BHandler::BHandler(const char* name)
    : fName(name != nullptr ? name : ""), fLooper(nullptr), fNextHandler(nullptr),
      fToken(sNextToken.fetch_add(1))
{
}

BHandler::~BHandler()
{
    // A looper is its own handler, but its BLooper part is already destroyed when this runs, so
    // RemoveHandler must not be called on itself.
    BLooper* looper = fLooper.load();
    if (looper != nullptr && looper != this)
        looper->RemoveHandler(this);
    for (BMessageFilter* filter : fFilters)
        delete filter;
}

void BHandler::MessageReceived(BMessage* message)
{
    if (is_script_command(message->what)) {
        int32 form = 0;
        const char* property = nullptr;
        bool asked = current_property(message, &form, &property);
        BPropertyInfo info(kHandlerProperties);
        // The property is only looked up when a specifier was found; -1 keeps the table from being
        // indexed below.
        int32 match = asked ? info.FindMatch(message, 0, form, property) : -1;
        if ((!asked && message->what == B_GET_SUPPORTED_SUITES) ||
            (match >= 0 && kHandlerProperties[match].extra_data == kSuites)) {
            BMessage reply;
            GetSupportedSuites(&reply);
            reply_script(message, &reply);
        } else if (match >= 0) {
            BMessage reply;
            reply.AddString("result", Name() != nullptr ? Name() : "");
            reply_script(message, &reply);
        } else if (!asked) {
            reply_script_error(message, B_BAD_SCRIPT_SYNTAX,
                               "name a property of " + script_handler_name(this) + " to " +
                                   script_command_name(message->what));
        } else {
            reply_script_error(message, B_BAD_SCRIPT_SYNTAX,
                               script_handler_name(this) + " does not answer " +
                                   script_command_name(message->what) + " \"" + property + "\"");
        }
        return;
    }
    // Script commands have returned by now. Only other messages are passed on, and the last
    // handler in the chain answers if the sender still waits.
    if (fNextHandler != nullptr) {
        fNextHandler->MessageReceived(message);
        return;
    }
    if (message->IsSourceWaiting())
        message->SendReply(B_MESSAGE_NOT_UNDERSTOOD);
}

BHandler* BHandler::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
                                     int32 form, const char* property)
{
    BPropertyInfo info(kHandlerProperties);
    if (info.FindMatch(message, index, form, property) >= 0)
        return this;
    // The null result tells the looper that the request is already answered, so it dispatches
    // nothing.
    reply_script_error(message, B_BAD_SCRIPT_SYNTAX,
                       script_handler_name(this) + " does not answer " +
                           script_command_name(message->what) + " " +
                           describe_specifier(specifier, form, property) +
                           (index > 0 ? " followed by more specifiers" : ""));
    return nullptr;
}

status_t BHandler::GetSupportedSuites(BMessage* data)
{
    if (data == nullptr)
        return B_BAD_VALUE;
    return BPropertyInfo(kHandlerProperties).AddSuite(data, "suite/x-vnd.kit-handler");
}

BLooper* BHandler::Looper() const
{
    return fLooper.load();
}

void BHandler::SetName(const char* name)
{
    // Null and the empty string are stored alike, and Name() returns null for both.
    fName = name != nullptr ? name : "";
}

const char* BHandler::Name() const
{
    return fName.empty() ? nullptr : fName.c_str();
}

void BHandler::SetNextHandler(BHandler* handler)
{
    // A handler set as its own successor would make MessageReceived call itself without end.
    fNextHandler = handler != this ? handler : nullptr;
}

BHandler* BHandler::NextHandler() const
{
    return fNextHandler;
}

void BHandler::AddFilter(BMessageFilter* filter)
{
    // A filter that already has a looper is refused. An accepted one is deleted by the destructor
    // unless RemoveFilter hands it back to the caller.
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
