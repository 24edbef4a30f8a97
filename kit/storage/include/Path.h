#pragma once
// An absolute path name. It need not exist unless it has to be normalised.

#include <string>

#include "StorageDefs.h"
#include "SupportDefs.h"

class BDirectory;
class BEntry;
struct entry_ref;

class BPath
{
public:
    BPath();
    BPath(const BPath& other);
    BPath(const char* dir, const char* leaf = nullptr, bool normalize = false);
    BPath(const BDirectory* dir, const char* leaf, bool normalize = false);
    BPath(const BEntry* entry);
    BPath(const entry_ref* ref);
    ~BPath();

    status_t InitCheck() const;

    // A relative path is taken from the working directory; leaf, if given, is
    // appended. The path is normalised through the file system (links of its
    // directories resolved, which needs them to exist) when normalize is set
    // or it contains "..".
    status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
    status_t SetTo(const BDirectory* dir, const char* leaf = nullptr, bool normalize = false);
    status_t SetTo(const BEntry* entry);
    status_t SetTo(const entry_ref* ref);
    // Adds a relative path below this one; an absolute one is B_BAD_VALUE.
    status_t Append(const char* path, bool normalize = false);
    void Unset();

    // Null while the path is not initialised.
    const char* Path() const;
    // The last component ("" for "/"); null while not initialised.
    const char* Leaf() const;
    status_t GetParent(BPath* path) const;

    BPath& operator=(const BPath& other);
    BPath& operator=(const char* path);
    bool operator==(const BPath& other) const;
    bool operator==(const char* path) const;
    bool operator!=(const BPath& other) const { return !(*this == other); }
    bool operator!=(const char* path) const { return !(*this == path); }

private:
    std::string fPath;
    status_t fStatus;
};
