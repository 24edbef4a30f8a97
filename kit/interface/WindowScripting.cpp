/*
 * Lets scripts read and set a window's title, frame and hidden state through messages.
 * ResolveSpecifier claims a message for the window when it matches the property table, then tries
 * the views, then BLooper. AnswerScript looks the message up in the same table and carries out the
 * get or set, so a row added there needs a branch here too.
 */
#include <cmath>

#include "AppDefs.h"
#include "PropertyInfo.h"
#include "View.h"
#include "Window.h"
#include "ScriptReplies.h"
#include "private/ViewScripting.h"
#include "private/WindowState.h"

using namespace kit_private;

namespace
{

// Kept in each row's extra_data, so AnswerScript picks its branch by code and not by row position.
enum { kTitle = 1, kFrame, kHidden };

// The empty last row ends the table. FindMatch returns a row number, which AnswerScript uses as an
// index into this array.
const property_info kWindowProperties[] = {
    {"Title", {B_GET_PROPERTY, B_SET_PROPERTY}, {}, "string: the title", kTitle, {B_STRING_TYPE}},
    {"Frame",
     {B_GET_PROPERTY, B_SET_PROPERTY},
     {},
     "rect: the content area on the screen",
     kFrame,
     {B_RECT_TYPE}},
    {"Hidden",
     {B_GET_PROPERTY, B_SET_PROPERTY},
     {},
     "bool: whether the window is off the screen",
     kHidden,
     {B_BOOL_TYPE}},
    {},
};

// Larger windows would need back buffers no display shows; farther places
// no screen has.
constexpr float kMaxSide = 8192;
constexpr float kMaxPlace = 100000;

bool acceptable_frame(BRect frame)
{
    // A NaN fails these comparisons and is refused. Zero width or height passes, but a rect from
    // left 10 to right 5 has width -5 and does not.
    return frame.Width() >= 0 && frame.Height() >= 0 && frame.Width() <= kMaxSide &&
           frame.Height() <= kMaxSide && std::fabs(frame.left) <= kMaxPlace &&
           std::fabs(frame.top) <= kMaxPlace;
}

} // namespace

BHandler* BWindow::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 form,
                                    const char* property)
{
    if (BPropertyInfo(kWindowProperties).FindMatch(message, index, form, property) >= 0)
        return this;
    BHandler* next = nullptr;
    // True ends the search with whatever next holds, even null.
    if (resolve_view_property(message, index, specifier, form, property, fWindowState->top, this,
                              &next))
        return next;
    return BLooper::ResolveSpecifier(message, index, specifier, form, property);
}

status_t BWindow::GetSupportedSuites(BMessage* data)
{
    if (data == nullptr)
        return B_BAD_VALUE;
    status_t status = BPropertyInfo(kWindowProperties).AddSuite(data, "suite/x-vnd.kit-window");
    if (status == B_OK)
        status = add_view_suite(data);
    return status == B_OK ? BLooper::GetSupportedSuites(data) : status;
}

// True means the message has been answered, with an error reply too; false leaves it to the
// caller.
bool BWindow::AnswerScript(BMessage* message)
{
    if (answer_view_count(message, fWindowState->top))
        return true;
    int32 form = 0;
    const char* property = nullptr;
    if (!current_property(message, &form, &property))
        return false;
    int32 match = BPropertyInfo(kWindowProperties).FindMatch(message, 0, form, property);
    if (match < 0)
        return false;
    const uint32 which = kWindowProperties[match].extra_data;
    BMessage reply;
    // The table's rows list only get and set, so a match that isn't a get is handled below as a
    // set.
    if (message->what == B_GET_PROPERTY) {
        if (which == kTitle)
            reply.AddString("result", Title());
        else if (which == kFrame)
            reply.AddRect("result", Frame());
        else
            reply.AddBool("result", IsHidden());
        reply_script(message, &reply);
        return true;
    }
    // Stays B_OK only if the value was applied. Failing branches send their own reply, so the
    // check at the end prevents a second one.
    status_t status = B_OK;
    if (which == kTitle) {
        const char* title = nullptr;
        status = find_script_string(message, &title);
        if (status == B_OK)
            SetTitle(title);
        else
            reply_bad_data(message, status, property, this, "a string");
    } else if (which == kFrame) {
        BRect frame;
        status = find_script_rect(message, &frame);
        if (status == B_OK && !acceptable_frame(frame)) {
            status = B_BAD_VALUE;
            reply_script_error(
                message, status,
                "a window's frame runs left to right and top to bottom, at most 8192 "
                "pixels each way, within 100000 pixels of the screen's corner");
        } else if (status == B_OK) {
            // A frame of (100, 50, 400, 250) moves the window to (100, 50), then makes it 300 by
            // 200.
            MoveTo(frame.LeftTop());
            ResizeTo(frame.Width(), frame.Height());
        } else {
            reply_bad_data(message, status, property, this, "a rect");
        }
    } else {
        bool hidden = false;
        status = find_script_bool(message, &hidden);
        if (status == B_OK) {
            // Hide calls nest, so an already hidden window isn't hidden again.
            if (hidden && !IsHidden())
                Hide();
            // One Show undoes one Hide; a window hidden twice needs two passes.
            while (!hidden && IsHidden())
                Show();
        } else {
            reply_bad_data(message, status, property, this, "a bool");
        }
    }
    if (status == B_OK)
        reply_script_done(message);
    return true;
}
