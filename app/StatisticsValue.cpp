/*
 * A right-aligned text view whose shown string scripts can read. ResolveSpecifier claims a
 * matching specifier for this view, and MessageReceived then answers with the current text;
 * whatever the table doesn't match goes on to BStringView.
 */
#include "StatisticsValue.h"

#include <AppDefs.h>
#include <Message.h>
#include <PropertyInfo.h>
#include <ScriptReplies.h>

using namespace kit_private;

namespace
{

const property_info kValueProperties[] = {
    {"Text", {B_GET_PROPERTY}, {}, "string: the figure as the window shows it", 0, {B_STRING_TYPE}},
    {},
};

} // namespace

StatisticsValue::StatisticsValue(BRect frame, const char* name) : BStringView(frame, name, "")
{
    SetAlignment(B_ALIGN_RIGHT);
}

BHandler* StatisticsValue::ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier,
                                            int32 form, const char* property)
{
    // FindMatch gives the index of the matching table entry, or a negative number for none.
    if (BPropertyInfo(kValueProperties).FindMatch(message, index, form, property) >= 0)
        return this;
    return BStringView::ResolveSpecifier(message, index, specifier, form, property);
}

status_t StatisticsValue::GetSupportedSuites(BMessage* data)
{
    if (data == nullptr)
        return B_BAD_VALUE;
    // This suite goes in first and the base class adds its own after it; a failure here is
    // returned without asking the base.
    status_t status =
        BPropertyInfo(kValueProperties).AddSuite(data, "suite/x-vnd.tc-statistics-value");
    return status == B_OK ? BStringView::GetSupportedSuites(data) : status;
}

void StatisticsValue::MessageReceived(BMessage* message)
{
    int32 form = 0;
    const char* property = nullptr;
    // Tested against the same table as in ResolveSpecifier, so both accept the same requests.
    if (message->what == B_GET_PROPERTY && current_property(message, &form, &property) &&
        BPropertyInfo(kValueProperties).FindMatch(message, 0, form, property) >= 0) {
        BMessage reply;
        reply.AddString("result", Text());
        reply_script(message, &reply);
        return;
    }
    BStringView::MessageReceived(message);
}
