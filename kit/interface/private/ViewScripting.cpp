/*
 * Handles scripting requests for "View" on behalf of a window or a view. resolve_view_property
 * matches the specifier against the table and either passes the request on to a child or leaves a
 * count with the handler that was asked. answer_view_count then makes the reply to such a count. A
 * child that can't be found is answered with an error at once, and the request goes no further.
 */
#include "private/ViewScripting.h"

#include <string>

#include "AppDefs.h"
#include "Message.h"
#include "View.h"
#include "ScriptReplies.h"

namespace kit_private
{

namespace
{

// Kept as extra_data in the table, to tell apart its two entries of the same name.
enum { kView = 1, kCountViews };

// FindMatch returns an index that is used on this table directly. The empty entry ends it.
const property_info kViewProperties[] = {
    {"View",
     {},
     {B_INDEX_SPECIFIER, B_REVERSE_INDEX_SPECIFIER, B_NAME_SPECIFIER},
     "a child view by its place among the children, or any view inside by its name",
     kView,
     {}},
    {"View",
     {B_COUNT_PROPERTIES},
     {},
     "int32: how many child views there are",
     kCountViews,
     {B_INT32_TYPE}},
    {},
};

// Returns the view, or null with both error and why filled in for the reply.
BView* find_child(const BMessage* specifier, int32 form, BView* parent, const BHandler* asked,
                  status_t* error, std::string* why)
{
    if (form == B_NAME_SPECIFIER) {
        const char* name = nullptr;
        if (specifier->FindString("name", &name) != B_OK) {
            *error = B_BAD_SCRIPT_SYNTAX;
            *why = "a view by name needs \"name\"";
            return nullptr;
        }
        // Without a parent the search fails like that for an unknown name.
        BView* view = parent != nullptr ? parent->FindView(name) : nullptr;
        if (view == nullptr) {
            *error = B_NAME_NOT_FOUND;
            *why = std::string("no view named \"") + name + "\" in " + script_handler_name(asked);
        }
        return view;
    }
    int32 index = 0;
    if (specifier->FindInt32("index", &index) != B_OK) {
        *error = B_BAD_SCRIPT_SYNTAX;
        *why = "a view by index needs \"index\"";
        return nullptr;
    }
    const int32 count = parent != nullptr ? parent->CountChildren() : 0;
    // Counts from the end starting at 1: with 3 children, reverse index 1 is place 2, the last
    // one, while 0 gives place 3 and fails.
    const int32 place = form == B_REVERSE_INDEX_SPECIFIER ? count - index : index;
    // A null parent has a count of 0, so no place passes the test and parent is not used.
    BView* view = place >= 0 && place < count ? parent->ChildAt(place) : nullptr;
    if (view == nullptr) {
        *error = B_BAD_INDEX;
        *why =
            "no view " +
            (form == B_REVERSE_INDEX_SPECIFIER ? std::to_string(-index) : std::to_string(index)) +
            " in " + script_handler_name(asked) + ": it has " + std::to_string(count);
    }
    return view;
}

} // namespace

bool resolve_view_property(BMessage* message, int32 index, const BMessage* specifier, int32 form,
                           const char* property, BView* parent, BHandler* asked, BHandler** next)
{
    BPropertyInfo info(kViewProperties);
    int32 match = info.FindMatch(message, index, form, property);
    if (match < 0)
        return false;
    // The specifier stays on the message here; only a step to a child pops it.
    if (kViewProperties[match].extra_data == kCountViews) {
        *next = asked;
        return true;
    }
    status_t error = B_OK;
    std::string why;
    BView* view = find_child(specifier, form, parent, asked, &error, &why);
    if (view == nullptr) {
        // The sender gets its reply here, so next is null and the result is still true: the
        // request has been dealt with.
        reply_script_error(message, error, why);
        *next = nullptr;
        return true;
    }
    // This specifier has been used up; the child goes on with the one after it, if there is one.
    message->PopSpecifier();
    *next = view;
    return true;
}

bool answer_view_count(BMessage* message, const BView* parent)
{
    int32 form = 0;
    const char* property = nullptr;
    if (!current_property(message, &form, &property))
        return false;
    BPropertyInfo info(kViewProperties);
    int32 match = info.FindMatch(message, 0, form, property);
    // A request for a child matches the table too but is no count, so it is left unanswered for
    // the caller.
    if (match < 0 || kViewProperties[match].extra_data != kCountViews)
        return false;
    BMessage reply;
    reply.AddInt32("result", parent != nullptr ? parent->CountChildren() : 0);
    reply_script(message, &reply);
    return true;
}

// Publishes the same table that requests are matched against, so a new entry there shows up in the
// suite as well.
status_t add_view_suite(BMessage* data)
{
    return BPropertyInfo(kViewProperties).AddSuite(data, "suite/x-vnd.kit-views");
}

} // namespace kit_private
