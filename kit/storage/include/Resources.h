#pragma once
// The resources built into the program (see ResourceTable.h), by type and id
// or name. The data belong to the program and stay valid while it runs.

#include "SupportDefs.h"
#include "TypeConstants.h"

class BResources
{
public:
    BResources();
    ~BResources();

    // Null (and *outSize 0) when there is no such resource.
    const void* LoadResource(type_code type, int32 id, size_t* outSize);
    const void* LoadResource(type_code type, const char* name, size_t* outSize);
    bool HasResource(type_code type, int32 id);
    bool HasResource(type_code type, const char* name);

    // The index-th resource of all types, or of one type.
    bool GetResourceInfo(int32 byIndex, type_code* typeFound, int32* idFound,
                         const char** nameFound, size_t* lengthFound);
    bool GetResourceInfo(type_code byType, int32 andIndex, int32* idFound, const char** nameFound,
                         size_t* lengthFound);

    // Built-in resources are always in memory: nothing to load.
    status_t PreloadResourceType(type_code type = 0);
};
