/*
 * Lets a file panel show folders, and regular files whose name ends in the set-up extension with
 * something before it.
 */
#include "SetupRefFilter.h"

#include <cstring>

#include "SetupFiles.h"

bool SetupRefFilter::Filter(const entry_ref* ref, const struct stat* info)
{
    if (S_ISDIR(info->st_mode))
        return true;
    const size_t length = std::strlen(kSetupExtension);
    return S_ISREG(info->st_mode) && ref->name.size() > length &&
           ref->name.compare(ref->name.size() - length, length, kSetupExtension) == 0;
}
