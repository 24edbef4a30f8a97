#pragma once
// The program's 'CSTR' resources by id.

#include <map>
#include <memory>
#include <mutex>

#include "String.h"
#include "SupportDefs.h"

class BResourceStrings
{
public:
    BResourceStrings();
    virtual ~BResourceStrings();

    status_t InitCheck() const { return B_OK; }
    // The string owned by this object, or null when there is none with that id.
    const BString* FindString(int32 id);
    // A new copy that the caller deletes, or null.
    BString* NewString(int32 id);

private:
    std::mutex fLock;
    std::map<int32, std::unique_ptr<BString>> fStrings;
};
