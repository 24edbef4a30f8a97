#pragma once
// Lookups in the registered resource tables.

#include "ResourceTable.h"

namespace kit_private
{

// A copy of the first matching entry; false if there is none. A null name
// matches by id, otherwise by name.
bool find_resource(type_code type, int32 id, const char* name, resource_entry* found);
// The index-th entry of all tables together, optionally only of one type
// (type 0 for any).
bool resource_at(type_code type, int32 index, resource_entry* found);

} // namespace kit_private
