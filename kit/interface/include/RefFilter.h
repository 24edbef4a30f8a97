#pragma once
// Decides which entries a file panel lists.

#include <sys/stat.h>

#include "Entry.h"

class BRefFilter
{
public:
    virtual ~BRefFilter() = default;

    // Whether the panel lists the entry. `info` describes what it leads to
    // (a link is followed; one that leads nowhere is described itself,
    // S_ISLNK). Folders are asked too: keep them to let the user into them.
    // Called on the panel's window thread, once for each entry the folder holds.
    virtual bool Filter(const entry_ref* ref, const struct stat* info) = 0;
};
