/*
 * Reads the values carried by scripting requests and answers them. The find_script functions
 * convert the "data" field to the type wanted and return a status, which reply_bad_data can turn
 * into a sentence for reply_script_error. Replies carry an int32 "error", B_OK on success, and go
 * out only when someone_asks finds a waiting sender or a valid return address.
 */
#include "ScriptReplies.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "AppDefs.h"
#include "Handler.h"
#include "Messenger.h"

namespace kit_private
{

std::string script_command_name(uint32 what)
{
    switch (what) {
    case B_GET_PROPERTY:
        return "get";
    case B_SET_PROPERTY:
        return "set";
    case B_COUNT_PROPERTIES:
        return "count";
    case B_GET_SUPPORTED_SUITES:
        return "suites";
    default: {
        char text[16];
        // Other codes come out as eight hex digits, 31 as 0x0000001f; with the terminator that
        // takes 11 of the 16 bytes.
        snprintf(text, sizeof(text), "0x%08x", unsigned(what));
        return text;
    }
    }
}

std::string script_handler_name(const BHandler* handler)
{
    const char* name = handler != nullptr ? handler->Name() : nullptr;
    if (name == nullptr)
        return "an unnamed handler";
    return std::string("\"") + name + "\"";
}

namespace
{

bool someone_asks(const BMessage* request)
{
    return request->IsSourceWaiting() || request->ReturnAddress().IsValid();
}

} // namespace

void reply_script_error(BMessage* request, status_t error, const std::string& why)
{
    if (!someone_asks(request))
        return;
    BMessage reply(B_REPLY);
    reply.AddInt32("error", error);
    reply.AddString("message", why.c_str());
    request->SendReply(&reply);
}

void reply_script(BMessage* request, BMessage* reply)
{
    if (!someone_asks(request))
        return;
    reply->what = B_REPLY;
    // The caller's reply may already carry an "error"; removing it leaves B_OK as the sole value.
    // The caller's own message is changed here.
    reply->RemoveName("error");
    reply->AddInt32("error", B_OK);
    request->SendReply(reply);
}

void reply_script_done(BMessage* request)
{
    BMessage reply(B_REPLY);
    reply_script(request, &reply);
}

bool current_property(const BMessage* request, int32* form, const char** property)
{
    if (request->what != B_GET_PROPERTY && request->what != B_SET_PROPERTY &&
        request->what != B_COUNT_PROPERTIES)
        return false;
    int32 index = -1;
    // A specifier without a property name counts as no current property, so after true the caller
    // can use *property as a string.
    return request->GetCurrentSpecifier(&index, nullptr, form, property) == B_OK &&
           *property != nullptr;
}

status_t find_script_int32(const BMessage* request, int32* value)
{
    type_code type = 0;
    if (request->GetInfo("data", &type) != B_OK)
        return B_NAME_NOT_FOUND;
    switch (type) {
    case B_INT32_TYPE:
        return request->FindInt32("data", value);
    case B_INT64_TYPE: {
        int64 wide = 0;
        request->FindInt64("data", &wide);
        // The range is checked before narrowing: 4294967296 would otherwise turn into 0.
        if (wide < std::numeric_limits<int32>::min() || wide > std::numeric_limits<int32>::max())
            return B_BAD_VALUE;
        *value = int32(wide);
        return B_OK;
    }
    case B_FLOAT_TYPE: {
        float number = 0;
        request->FindFloat("data", &number);
        // 2147483520 is the largest float below 2 to the power of 31, and the next float up no
        // longer fits an int32. Within the range lround takes halves away from zero, 2.5 to 3 and
        // -2.5 to -3.
        if (!std::isfinite(number) || std::fabs(number) > 2147483520.0f)
            return B_BAD_VALUE;
        *value = int32(std::lround(number));
        return B_OK;
    }
    case B_BOOL_TYPE: {
        bool truth = false;
        request->FindBool("data", &truth);
        *value = truth ? 1 : 0;
        return B_OK;
    }
    default:
        return B_BAD_TYPE;
    }
}

status_t find_script_bool(const BMessage* request, bool* value)
{
    type_code type = 0;
    if (request->GetInfo("data", &type) != B_OK)
        return B_NAME_NOT_FOUND;
    if (type == B_BOOL_TYPE)
        return request->FindBool("data", value);
    // Floats are tested here and not through find_script_int32, which rounds: 0.4 would become 0
    // and read as false, while here it is true. Infinity is true as well, and NaN is refused.
    if (type == B_FLOAT_TYPE) {
        float number = 0;
        request->FindFloat("data", &number);
        if (std::isnan(number))
            return B_BAD_VALUE;
        *value = number != 0;
        return B_OK;
    }
    int32 number = 0;
    status_t status = find_script_int32(request, &number);
    if (status == B_OK)
        *value = number != 0;
    return status;
}

status_t find_script_string(const BMessage* request, const char** value)
{
    type_code type = 0;
    if (request->GetInfo("data", &type) != B_OK)
        return B_NAME_NOT_FOUND;
    return type == B_STRING_TYPE ? request->FindString("data", value) : B_BAD_TYPE;
}

status_t find_script_rect(const BMessage* request, BRect* value)
{
    type_code type = 0;
    if (request->GetInfo("data", &type) != B_OK)
        return B_NAME_NOT_FOUND;
    if (type != B_RECT_TYPE)
        return B_BAD_TYPE;
    // Reading into a local leaves *value untouched when a coordinate is infinite or NaN.
    BRect rect;
    request->FindRect("data", &rect);
    if (!std::isfinite(rect.left) || !std::isfinite(rect.top) || !std::isfinite(rect.right) ||
        !std::isfinite(rect.bottom))
        return B_BAD_VALUE;
    *value = rect;
    return B_OK;
}

void reply_bad_data(BMessage* request, status_t error, const char* property,
                    const BHandler* handler, const char* expected)
{
    std::string why = std::string(property) + " of " + script_handler_name(handler);
    // Expects a failure status from a find_script function. Missing data and an unusable value
    // have their own wording; any other status is explained by naming what the property takes.
    if (error == B_NAME_NOT_FOUND)
        why += " is set from \"data\", which the request lacks";
    else if (error == B_BAD_VALUE)
        why += " cannot take that value";
    else
        why += " takes " + std::string(expected);
    reply_script_error(request, error, why);
}

} // namespace kit_private
