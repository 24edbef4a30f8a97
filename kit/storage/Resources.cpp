/*
 * Answers resource queries by passing them to the registry and unpacking the entry it copies out.
 * Lookups by id or name go through find_resource, enumeration by index through resource_at. Then
 * load and report turn the outcome into a return value and optional outputs.
 */
#include "Resources.h"

#include "private/ResourceRegistry.h"

using namespace kit_private;

namespace
{

bool report(bool found, const resource_entry& entry, type_code* type, int32* id, const char** name,
            size_t* length)
{
    // On failure the outputs keep their old values, and entry, which was not filled in, is not
    // read.
    if (!found)
        return false;
    if (type != nullptr)
        *type = entry.type;
    if (id != nullptr)
        *id = entry.id;
    if (name != nullptr)
        *name = entry.name;
    if (length != nullptr)
        *length = entry.length;
    return true;
}

const void* load(bool found, const resource_entry& entry, size_t* outSize)
{
    if (outSize != nullptr)
        *outSize = found ? entry.length : 0;
    return found ? entry.data : nullptr;
}

} // namespace

BResources::BResources() = default;

BResources::~BResources() = default;

const void* BResources::LoadResource(type_code type, int32 id, size_t* outSize)
{
    resource_entry entry;
    // entry is passed by reference, so load sees what find_resource wrote whichever argument is
    // evaluated first.
    return load(find_resource(type, id, nullptr, &entry), entry, outSize);
}

const void* BResources::LoadResource(type_code type, const char* name, size_t* outSize)
{
    resource_entry entry;
    // A null name would make find_resource match by id 0 instead, so it is turned away first.
    return load(name != nullptr && find_resource(type, 0, name, &entry), entry, outSize);
}

bool BResources::HasResource(type_code type, int32 id)
{
    resource_entry entry;
    return find_resource(type, id, nullptr, &entry);
}

bool BResources::HasResource(type_code type, const char* name)
{
    resource_entry entry;
    return name != nullptr && find_resource(type, 0, name, &entry);
}

bool BResources::GetResourceInfo(int32 byIndex, type_code* typeFound, int32* idFound,
                                 const char** nameFound, size_t* lengthFound)
{
    resource_entry entry;
    return report(resource_at(0, byIndex, &entry), entry, typeFound, idFound, nameFound,
                  lengthFound);
}

bool BResources::GetResourceInfo(type_code byType, int32 andIndex, int32* idFound,
                                 const char** nameFound, size_t* lengthFound)
{
    resource_entry entry;
    // Type 0 means any type to resource_at, so this overload refuses it.
    return report(byType != 0 && resource_at(byType, andIndex, &entry), entry, nullptr, idFound,
                  nameFound, lengthFound);
}

status_t BResources::PreloadResourceType(type_code)
{
    return B_OK;
}
