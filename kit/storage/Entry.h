/*
 * Declares two ways to name a file. entry_ref is plain text that can be copied and compared
 * without touching the disk, while BEntry adds a status and answers questions about what is there
 * now. A BEntry is built from a ref or a path and gives a ref back through GetRef;
 * get_ref_for_path does both steps at once.
 */
#pragma once
// entry_ref names a file by its directory and leaf name; BEntry is a handle on it.

#include <string>

#include "SupportDefs.h"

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
    // "." stands for the directory itself, as in the ref of the root.
    std::string name;
};

class BDirectory;
class BPath;

class BEntry {
public:
    BEntry();
    // With traverse, a symbolic link leads to its target; without it the entry is the link.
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
    // buffer needs room for B_FILE_NAME_LENGTH bytes.
    status_t GetName(char* buffer) const;

private:
    // Empty unless fStatus is B_OK.
    std::string fPath;
    status_t fStatus;
};

status_t get_ref_for_path(const char* path, entry_ref* ref);
