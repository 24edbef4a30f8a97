#pragma once
// A directory whose entries are read in byte order of their names.

#include <string>
#include <vector>

#include "Entry.h"
#include "SupportDefs.h"

class BDirectory
{
public:
    BDirectory();
    BDirectory(const BDirectory& other);
    explicit BDirectory(const char* path);
    explicit BDirectory(const entry_ref* ref);
    explicit BDirectory(const BEntry* entry);
    BDirectory(const BDirectory* dir, const char* path);
    ~BDirectory();
    BDirectory& operator=(const BDirectory& other);

    // A link to a directory is followed; anything else than a directory is
    // B_NOT_A_DIRECTORY, a missing one B_ENTRY_NOT_FOUND.
    status_t SetTo(const char* path);
    status_t SetTo(const entry_ref* ref);
    status_t SetTo(const BEntry* entry);
    status_t SetTo(const BDirectory* dir, const char* path);
    void Unset();
    status_t InitCheck() const;

    // The entries present when the directory was set or last rewound, without
    // "." and "..", sorted by strcmp. B_ENTRY_NOT_FOUND after the last one.
    // With traverse, a link is followed to its target; a link that cannot be
    // followed (a loop, say) is returned as the link itself.
    status_t GetNextEntry(BEntry* entry, bool traverse = false);
    status_t GetNextRef(entry_ref* ref);
    // Reads the directory again and starts from its first entry.
    status_t Rewind();
    // Entries now in the directory; B_NO_INIT or an error code when it cannot be read.
    int32 CountEntries() const;

    status_t GetEntry(BEntry* entry) const;
    // An entry at a path relative to this directory (or absolute); it must exist.
    status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
    bool Contains(const char* path) const;
    bool IsRootDirectory() const;

private:
    friend class BEntry;
    status_t SetToAbsolute(const std::string& absolute);

    std::string fPath;
    status_t fStatus;
    std::vector<std::string> fNames;
    size_t fNext;
};
