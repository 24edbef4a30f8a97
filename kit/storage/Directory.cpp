/*
 * Represents a directory as its resolved path and a sorted snapshot of its names, which
 * GetNextEntry and GetNextRef walk with the shared position fNext. The SetTo overloads check their
 * argument, and what passes ends in SetToAbsolute, which fills path and names; after a failure the
 * path is empty and fStatus holds the error. Rewind takes a new snapshot, while CountEntries reads
 * the disk afresh and leaves the iteration alone.
 */
#include "Directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ErrnoStatus.h"
#include "private/PathUtil.h"

using namespace kit_private;

namespace
{

// Replaces names with the sorted entries of path, without "." and "..". If the directory cannot be
// opened, names keeps its old content.
status_t read_names(const std::string& path, std::vector<std::string>* names)
{
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
        return status_for_errno(errno);
    names->clear();
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names->emplace_back(entry->d_name);
    }
    closedir(dir);
    // std::string compares as unsigned bytes, which is strcmp's order.
    std::sort(names->begin(), names->end());
    return B_OK;
}

} // namespace

BDirectory::BDirectory() : fStatus(B_NO_INIT), fNext(0) {}

BDirectory::BDirectory(const BDirectory& other) = default;

// A constructor cannot return the status of SetTo; callers get it from InitCheck.
BDirectory::BDirectory(const char* path) : fStatus(B_NO_INIT), fNext(0)
{
    SetTo(path);
}

BDirectory::BDirectory(const entry_ref* ref) : fStatus(B_NO_INIT), fNext(0)
{
    SetTo(ref);
}

BDirectory::BDirectory(const BEntry* entry) : fStatus(B_NO_INIT), fNext(0)
{
    SetTo(entry);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path) : fStatus(B_NO_INIT), fNext(0)
{
    SetTo(dir, path);
}

BDirectory::~BDirectory() = default;

BDirectory& BDirectory::operator=(const BDirectory& other) = default;

status_t BDirectory::SetTo(const char* path)
{
    if (path == nullptr) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    if (*path == 0) {
        Unset();
        return fStatus = B_ENTRY_NOT_FOUND;
    }
    return SetToAbsolute(absolute_path(path));
}

status_t BDirectory::SetTo(const entry_ref* ref)
{
    if (ref == nullptr) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    // An unset ref gives an empty path, which SetTo below answers with B_ENTRY_NOT_FOUND.
    std::string path = ref->Path();
    return SetTo(path.c_str());
}

status_t BDirectory::SetTo(const BEntry* entry)
{
    entry_ref ref;
    if (entry == nullptr || entry->GetRef(&ref) != B_OK) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    return SetTo(&ref);
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path)
{
    if (path == nullptr || dir == nullptr) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    // An absolute path does not need dir, so it works even if dir is not initialised; a null dir
    // was refused above.
    if (path[0] == '/')
        return SetTo(path);
    if (dir->fStatus != B_OK) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    // The joined path is a new string, so dir may be this very object although SetToAbsolute
    // clears fPath.
    return SetToAbsolute(absolute_path(join_path(dir->fPath, path)));
}

// Resolves links, checks for a directory and reads its names; fPath is set only once all of that
// worked. absolute must not refer to this object's own fPath, because Unset empties that first.
status_t BDirectory::SetToAbsolute(const std::string& absolute)
{
    Unset();
    char* real = realpath(absolute.c_str(), nullptr);
    if (real == nullptr)
        return fStatus = status_for_errno(errno);
    std::string path(real);
    // realpath allocated this string, so it is freed here once copied.
    std::free(real);
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return fStatus = status_for_errno(errno);
    if (!S_ISDIR(info.st_mode))
        return fStatus = B_NOT_A_DIRECTORY;
    status_t status = read_names(path, &fNames);
    if (status != B_OK)
        return fStatus = status;
    fPath = path;
    fNext = 0;
    return fStatus = B_OK;
}

void BDirectory::Unset()
{
    fPath.clear();
    fNames.clear();
    fNext = 0;
    fStatus = B_NO_INIT;
}

status_t BDirectory::InitCheck() const
{
    return fStatus;
}

// Moves on until a name gives a usable entry and skips those that do not. At the end of the
// snapshot entry is unset and B_ENTRY_NOT_FOUND returned.
status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
    if (entry == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    while (fNext < fNames.size()) {
        // fNext advances before the entry is tried, so a name that fails cannot hold up the loop.
        std::string path = join_path(fPath, fNames[fNext++]);
        if (entry->SetToAbsolute(path, traverse) == B_OK)
            return B_OK;
        // A link that cannot be followed is handed out as the link itself.
        if (traverse && entry->SetToAbsolute(path, false) == B_OK)
            return B_OK;
    }
    entry->Unset();
    return B_ENTRY_NOT_FOUND;
}

status_t BDirectory::GetNextRef(entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    BEntry entry;
    status_t status = GetNextEntry(&entry, false);
    if (status != B_OK)
        return status;
    return entry.GetRef(ref);
}

// If reading fails, the error is returned but fStatus stays B_OK, and the old names can be walked
// again from the start.
status_t BDirectory::Rewind()
{
    if (fStatus != B_OK)
        return fStatus;
    fNext = 0;
    return read_names(fPath, &fNames);
}

// Returns the error status in place of a count on failure, so callers must tell the two apart.
int32 BDirectory::CountEntries() const
{
    if (fStatus != B_OK)
        return fStatus;
    std::vector<std::string> names;
    status_t status = read_names(fPath, &names);
    return status != B_OK ? status : int32(names.size());
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
    if (entry == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    return entry->SetToAbsolute(fPath, false);
}

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
    if (path == nullptr || entry == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    // Built in a local entry, so the caller's entry receives a result only on success and is unset
    // when the lookup fails.
    BEntry found(this, path, traverse);
    status_t status = found.InitCheck();
    // An entry can be initialised without anything being there on disk, so existence is asked for
    // separately.
    if (status == B_OK && !found.Exists())
        status = B_ENTRY_NOT_FOUND;
    if (status != B_OK) {
        entry->Unset();
        return status;
    }
    *entry = found;
    return B_OK;
}

// Any failure counts as not contained, including that of a directory that is not initialised.
bool BDirectory::Contains(const char* path) const
{
    BEntry entry;
    return FindEntry(path, &entry) == B_OK;
}

bool BDirectory::IsRootDirectory() const
{
    // A plain comparison is enough because SetToAbsolute resolved the path: "/usr/.." was stored
    // as "/".
    return fStatus == B_OK && fPath == "/";
}
