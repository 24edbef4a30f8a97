/*
 * Searches and describes a table of scripting properties. The table ends at an entry with a null
 * name, and its command, specifier and type lists hold up to ten values, ended early by a zero.
 * FindMatch picks the first entry that fits a request, and AddSuite writes the table into a
 * message. The table is used in place through the caller's pointer, so it must outlive the object.
 */
#include "PropertyInfo.h"

#include <strings.h>

#include "Message.h"

namespace
{

bool holds(const uint32* list, uint32 value)
{
    for (int i = 0; i < 10 && list[i] != 0; i++)
        if (list[i] == value)
            return true;
    return false;
}

} // namespace

BPropertyInfo::BPropertyInfo(const property_info* properties) : fProperties(properties) {}

int32 BPropertyInfo::CountProperties() const
{
    int32 count = 0;
    while (fProperties != nullptr && fProperties[count].name != nullptr)
        count++;
    return count;
}

int32 BPropertyInfo::FindMatch(const BMessage* message, int32 index, int32 form,
                               const char* property) const
{
    if (message == nullptr || property == nullptr)
        return -1;
    for (int32 i = 0; i < CountProperties(); i++) {
        const property_info& info = fProperties[i];
        if (strcasecmp(info.name, property) != 0)
            continue;
        const bool forms = info.specifiers[0] != 0;
        // An entry that lists no specifiers matches the direct form alone.
        if (forms ? !holds(info.specifiers, uint32(form)) : form != B_DIRECT_SPECIFIER)
            continue;
        // An entry without commands matches whatever the command and index. One that lists
        // commands matches just at index 0, so the same request at index 1 moves on to the next
        // entry.
        const bool leads = info.commands[0] == 0;
        if (leads || (index == 0 && holds(info.commands, message->what)))
            return i;
    }
    return -1;
}

status_t BPropertyInfo::AddSuite(BMessage* data, const char* suite) const
{
    if (data == nullptr || suite == nullptr)
        return B_BAD_VALUE;
    status_t status = data->AddString("suites", suite);
    for (int32 i = 0; status == B_OK && i < CountProperties(); i++) {
        const property_info& info = fProperties[i];
        BMessage entry;
        entry.AddString("suite", suite);
        entry.AddString("name", info.name);
        for (int c = 0; c < 10 && info.commands[c] != 0; c++)
            entry.AddInt32("commands", int32(info.commands[c]));
        // Spells out the default that FindMatch applies to an empty list.
        if (info.specifiers[0] == 0)
            entry.AddInt32("specifiers", B_DIRECT_SPECIFIER);
        for (int s = 0; s < 10 && info.specifiers[s] != 0; s++)
            entry.AddInt32("specifiers", int32(info.specifiers[s]));
        for (int t = 0; t < 10 && info.types[t] != 0; t++)
            entry.AddInt32("types", int32(info.types[t]));
        entry.AddString("usage", info.usage != nullptr ? info.usage : "");
        status = data->AddMessage("properties", &entry);
    }
    return status;
}
