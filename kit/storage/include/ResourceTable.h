#pragma once
// The resources a program is built with. The build turns the text files of
// resources/ into a table (tc_add_resources in CMake) whose code registers it
// while the program starts and unregisters it when it ends; BResources and
// BResourceStrings read whatever is registered. Without a table every lookup
// fails.

#include "SupportDefs.h"

struct resource_entry {
    type_code type;
    int32 id;
    // Null for a resource without a name.
    const char* name;
    const void* data;
    size_t length;
};

// The entries must stay valid until the table is unregistered. Tables are
// searched in the order they were registered; B_BAD_VALUE for a null table
// with entries, B_NAME_IN_USE for one registered already.
status_t register_resource_table(const resource_entry* entries, size_t count);
// B_NAME_NOT_FOUND for a table that is not registered.
status_t unregister_resource_table(const resource_entry* entries);
