#pragma once
// The "View" property that windows and views share (their suite
// "suite/x-vnd.kit-views"): a child by its place, or any view inside by its
// name, and the count of the children.

#include "PropertyInfo.h"

class BHandler;
class BMessage;
class BView;

namespace kit_private
{

// What `parent`'s window or view does with a request for "View": true when
// it was handled (resolved to a child and popped, or answered); the request
// then goes to `*next` unless that is null. False when the specifier is not
// about "View".
bool resolve_view_property(BMessage* message, int32 index, const BMessage* specifier, int32 form,
                           const char* property, BView* parent, BHandler* asked, BHandler** next);

// Answers a count of "View" with the number of `parent`'s children; false
// when the request is not one.
bool answer_view_count(BMessage* message, const BView* parent);

status_t add_view_suite(BMessage* data);

} // namespace kit_private
