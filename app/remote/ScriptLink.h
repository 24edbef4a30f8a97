#pragma once
// The remote control's one way into the program: scripting requests sent
// to the application and waited for, each within a time limit, so that a
// window that stopped answering never holds the remote control up.

#include <string>
#include <vector>

#include <Message.h>
#include <Messenger.h>

// How long a request may wait to be delivered, and then for its answer.
constexpr bigtime_t kRemoteTimeoutUs = 500000;

// Where a view is: its window's title and, from the window down, either the
// view's name (found anywhere inside) or its places among the children.
struct ViewPath {
    std::string window;
    std::string view;
    std::vector<int32> places;
};

class ScriptLink
{
public:
    ScriptLink(BMessenger application, bigtime_t timeoutUs);

    // B_OK with the reply's "result" field available in *reply, or the
    // error with its readable reason in *why.
    status_t Ask(BMessage& request, BMessage* reply, std::string* why) const;

    // A request for property of the window (path.view empty and no places)
    // or of the view the path names.
    static BMessage Request(uint32 what, const char* property, const ViewPath& path);

    status_t CountWindows(int32* count, std::string* why) const;
    status_t WindowTitle(int32 index, std::string* title, std::string* why) const;
    status_t CountViews(const ViewPath& path, int32* count, std::string* why) const;
    status_t ViewName(const ViewPath& path, std::string* name, std::string* why) const;
    status_t IsControl(const ViewPath& path, bool* control, std::string* why) const;
    status_t GetValue(const ViewPath& path, int32* value, std::string* why) const;
    // data is added as the request's "data" field: int32, float or string.
    status_t SetInt32(const ViewPath& path, const char* property, int32 data,
                      std::string* why) const;
    status_t SetFloat(const ViewPath& path, const char* property, float data,
                      std::string* why) const;

private:
    BMessenger fApplication;
    bigtime_t fTimeoutUs;
};
