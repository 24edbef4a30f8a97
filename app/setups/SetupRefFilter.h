#pragma once
// What the set-up panels list: folders, to go into, and set-up files.

#include <RefFilter.h>

class SetupRefFilter : public BRefFilter
{
public:
    bool Filter(const entry_ref* ref, const struct stat* info) override;
};
