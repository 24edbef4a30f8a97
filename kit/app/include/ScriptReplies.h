#pragma once
// How the kit's handlers answer scripting requests (the convention is in
// Handler.h), and how they read the value a set brings.

#include <string>

#include "Message.h"
#include "Rect.h"

class BHandler;

namespace kit_private
{

// "get", "set", "count" or the code, for messages to the user.
std::string script_command_name(uint32 what);
// `"alpha"`, the handler's name quoted, or "an unnamed handler".
std::string script_handler_name(const BHandler* handler);

// A request nobody waits for and with nowhere to reply to is not answered.
void reply_script_error(BMessage* request, status_t error, const std::string& why);
// B_OK with what `reply` holds ("result", or nothing for a set).
void reply_script(BMessage* request, BMessage* reply);
void reply_script_done(BMessage* request);

// The current specifier of a request that its handler may answer: a get,
// set or count whose specifiers are not used up. False for anything else.
bool current_property(const BMessage* request, int32* form, const char** property);

// "data" of a set, as the types a client may send for it. A number comes as
// int32, int64 (kept within int32), float (rounded) or bool; a truth as bool
// or a number (non-zero is true). B_NAME_NOT_FOUND without "data",
// B_BAD_TYPE for a type that does not fit.
status_t find_script_int32(const BMessage* request, int32* value);
status_t find_script_bool(const BMessage* request, bool* value);
status_t find_script_string(const BMessage* request, const char** value);
status_t find_script_rect(const BMessage* request, BRect* value);

// Answers a set whose "data" could not be read, naming what it takes.
void reply_bad_data(BMessage* request, status_t error, const char* property,
                    const BHandler* handler, const char* expected);

} // namespace kit_private
