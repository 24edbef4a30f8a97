/*
 * Puts questions about the program's windows and views into scripting messages, sends each one to
 * the application and unpacks the answer. Requests that follow a view path are built by Request,
 * all of them go out through Ask, and the calls around these two only pick the field they need
 * from the reply. Ask blocks its caller until an answer or a time limit, and it alone writes the
 * reason in why.
 */
#include "ScriptLink.h"

#include <AppDefs.h>

ScriptLink::ScriptLink(BMessenger application, bigtime_t timeoutUs)
    : fApplication(application), fTimeoutUs(timeoutUs)
{
}

status_t ScriptLink::Ask(BMessage& request, BMessage* reply, std::string* why) const
{
    // The limit applies twice, to delivery and then to the answer, so with 500000 one call can
    // hold its caller for about a second.
    status_t status = fApplication.SendMessage(&request, reply, fTimeoutUs, fTimeoutUs);
    if (status != B_OK) {
        *why = status == B_TIMED_OUT ? "the program did not answer in time"
                                     : "the program cannot be reached";
        return status;
    }
    int32 error = B_OK;
    // An answer that arrives can still be a refusal, carried as a non-zero "error"; a reply
    // without that field counts as success.
    if (reply->FindInt32("error", &error) == B_OK && error != B_OK) {
        const char* message = nullptr;
        *why = reply->FindString("message", &message) == B_OK ? message : "refused";
        return error;
    }
    return B_OK;
}

BMessage ScriptLink::Request(uint32 what, const char* property, const ViewPath& path)
{
    BMessage request(what);
    // Specifiers are resolved from the last added to the first, so the property goes in first and
    // the window last. For "Value" with places {2, 0} the order added is Value, View 0, View 2,
    // Window, and the application finds the window, its child 2, then that view's child 0.
    request.AddSpecifier(property);
    if (!path.view.empty())
        request.AddSpecifier("View", path.view.c_str());
    for (auto place = path.places.rbegin(); place != path.places.rend(); ++place)
        request.AddSpecifier("View", *place);
    request.AddSpecifier("Window", path.window.c_str());
    return request;
}

status_t ScriptLink::CountWindows(int32* count, std::string* why) const
{
    BMessage request(B_COUNT_PROPERTIES);
    request.AddSpecifier("Window");
    BMessage reply;
    status_t status = Ask(request, &reply, why);
    return status == B_OK ? reply.FindInt32("result", count) : status;
}

status_t ScriptLink::WindowTitle(int32 index, std::string* title, std::string* why) const
{
    BMessage request(B_GET_PROPERTY);
    request.AddSpecifier("Title");
    request.AddSpecifier("Window", index);
    BMessage reply;
    const char* text = nullptr;
    status_t status = Ask(request, &reply, why);
    // text points into the reply's own data, so it is copied before the reply goes out of scope.
    if (status == B_OK && (status = reply.FindString("result", &text)) == B_OK)
        *title = text;
    return status;
}

status_t ScriptLink::CountViews(const ViewPath& path, int32* count, std::string* why) const
{
    BMessage request = Request(B_COUNT_PROPERTIES, "View", path);
    BMessage reply;
    status_t status = Ask(request, &reply, why);
    return status == B_OK ? reply.FindInt32("result", count) : status;
}

status_t ScriptLink::ViewName(const ViewPath& path, std::string* name, std::string* why) const
{
    BMessage request = Request(B_GET_PROPERTY, "Name", path);
    BMessage reply;
    const char* text = nullptr;
    status_t status = Ask(request, &reply, why);
    if (status == B_OK && (status = reply.FindString("result", &text)) == B_OK)
        *name = text;
    return status;
}

status_t ScriptLink::IsControl(const ViewPath& path, bool* control, std::string* why) const
{
    BMessage request = Request(B_GET_PROPERTY, "Suites", path);
    BMessage reply;
    status_t status = Ask(request, &reply, why);
    if (status != B_OK)
        return status;
    *control = false;
    const char* suite = nullptr;
    // The suites lie under one repeated field, and the lookup failing past the last one ends the
    // loop.
    for (int32 i = 0; reply.FindString("suites", i, &suite) == B_OK; i++) {
        if (std::string(suite) == "suite/x-vnd.kit-control")
            *control = true;
    }
    return B_OK;
}

status_t ScriptLink::GetValue(const ViewPath& path, int32* value, std::string* why) const
{
    BMessage request = Request(B_GET_PROPERTY, "Value", path);
    BMessage reply;
    status_t status = Ask(request, &reply, why);
    return status == B_OK ? reply.FindInt32("result", value) : status;
}

status_t ScriptLink::SetInt32(const ViewPath& path, const char* property, int32 data,
                              std::string* why) const
{
    BMessage request = Request(B_SET_PROPERTY, property, path);
    request.AddInt32("data", data);
    BMessage reply;
    return Ask(request, &reply, why);
}

status_t ScriptLink::SetFloat(const ViewPath& path, const char* property, float data,
                              std::string* why) const
{
    BMessage request = Request(B_SET_PROPERTY, property, path);
    request.AddFloat("data", data);
    BMessage reply;
    return Ask(request, &reply, why);
}
