#pragma once
// entry_ref names a file by its directory and leaf name; BEntry is a handle on it.

#include <string>

#include "StorageDefs.h"
#include "SupportDefs.h"

// The directory is an absolute path with its links resolved; the name is a
// leaf that need not exist.
struct entry_ref {
    entry_ref();
    entry_ref(const char* directory, const char* name);
    entry_ref(const entry_ref& other) = default;
    entry_ref& operator=(const entry_ref& other) = default;

    status_t set_name(const char* name);
    bool operator==(const entry_ref& other) const;
    bool operator!=(const entry_ref& other) const { return !(*this == other); }

    // Absolute path of the entry, or empty for an unset ref.
    std::string Path() const;

    std::string directory;
    std::string name;
};

class BDirectory;
class BPath;

// An entry may be abstract: its directory exists but the leaf does not.
// Traversing follows the leaf while it is a symbolic link, so a traversed
// entry of a link carries the target's directory and name.
class BEntry
{
public:
    BEntry();
    BEntry(const char* path, bool traverse = false);
    BEntry(const entry_ref* ref, bool traverse = false);
    BEntry(const BDirectory* dir, const char* path, bool traverse = false);
    BEntry(const BEntry& other);
    ~BEntry();
    BEntry& operator=(const BEntry& other);

    status_t InitCheck() const;
    status_t SetTo(const char* path, bool traverse = false);
    status_t SetTo(const entry_ref* ref, bool traverse = false);
    void Unset();

    bool Exists() const;
    bool IsFile() const;
    bool IsDirectory() const;
    bool IsSymLink() const;

    status_t GetRef(entry_ref* ref) const;
    status_t GetPath(BPath* path) const;
    status_t GetParent(BEntry* entry) const;
    // buffer must hold B_FILE_NAME_LENGTH bytes.
    status_t GetName(char* buffer) const;

    bool operator==(const BEntry& other) const;
    bool operator!=(const BEntry& other) const { return !(*this == other); }

private:
    friend class BDirectory;
    status_t SetToAbsolute(const std::string& absolute, bool traverse);

    std::string fPath;
    status_t fStatus;
};

// The ref of the entry itself: a link at the end is not followed.
status_t get_ref_for_path(const char* path, entry_ref* ref);
