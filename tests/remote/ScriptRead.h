#pragma once
// Reads a view's int32 property through the application, as a script does.

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>

// -100 when there is no such view or property.
inline int32 script_int32(const char* window, const char* view, const char* property)
{
    BMessage request(B_GET_PROPERTY);
    request.AddSpecifier(property);
    request.AddSpecifier("View", view);
    request.AddSpecifier("Window", window);
    BMessage reply;
    be_app_messenger.SendMessage(&request, &reply);
    int32 value = -100;
    reply.FindInt32("result", &value);
    return value;
}
