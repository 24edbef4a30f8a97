/*
 * Implements entry_ref, a directory and a leaf name kept as text, and BEntry, one absolute path
 * with a status. Arguments that pass the checks in the constructors and SetTo end in
 * SetToAbsolute, which normalises the path and follows links on request. BEntry holds no open
 * file: each question about existence or type goes to the disk anew through lstat_mode, so answers
 * follow changes there. GetRef splits the path into a ref, and entry_ref::Path joins it again.
 */
#include "Entry.h"

#include <sys/stat.h>

#include <cstring>

#include "Directory.h"
#include "Path.h"
#include "private/PathUtil.h"

using namespace kit_private;

namespace
{

// Uses lstat, so a link is judged by itself and not by its target: for a link to a file, IsFile is
// false and IsSymLink true. mode is written only on success.
bool lstat_mode(const std::string& path, mode_t* mode)
{
    struct stat info;
    if (path.empty() || lstat(path.c_str(), &info) != 0)
        return false;
    *mode = info.st_mode;
    return true;
}

} // namespace

entry_ref::entry_ref() = default;

// Null arguments become empty strings, which make Path return an empty string.
entry_ref::entry_ref(const char* directory, const char* name)
    : directory(directory != nullptr ? directory : ""), name(name != nullptr ? name : "")
{
}

status_t entry_ref::set_name(const char* newName)
{
    if (newName == nullptr)
        return B_BAD_VALUE;
    name = newName;
    return B_OK;
}

// Compares text only; two refs that reach the same file by different paths are unequal.
bool entry_ref::operator==(const entry_ref& other) const
{
    return directory == other.directory && name == other.name;
}

std::string entry_ref::Path() const
{
    if (directory.empty() || name.empty())
        return std::string();
    // The root has no leaf name, so GetRef writes it as "/" and "."; this turns that pair back
    // into "/".
    if (name == ".")
        return directory;
    return join_path(directory, name);
}

BEntry::BEntry() : fStatus(B_NO_INIT) {}

BEntry::BEntry(const char* path, bool traverse) : fStatus(B_NO_INIT)
{
    SetTo(path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse) : fStatus(B_NO_INIT)
{
    SetTo(ref, traverse);
}

// Follows the rules of SetTo, and additionally refuses a relative path if dir is not initialised.
// An absolute path ignores the state of dir.
BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse) : fStatus(B_NO_INIT)
{
    if (path == nullptr || dir == nullptr) {
        fStatus = B_BAD_VALUE;
    } else if (path[0] == '/') {
        SetTo(path, traverse);
    } else if (dir->InitCheck() != B_OK) {
        fStatus = B_BAD_VALUE;
    } else {
        SetToAbsolute(absolute_path(join_path(dir->fPath, path)), traverse);
    }
}

BEntry::BEntry(const BEntry& other) = default;

BEntry::~BEntry() = default;

BEntry& BEntry::operator=(const BEntry& other) = default;

status_t BEntry::InitCheck() const
{
    return fStatus;
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
    if (path == nullptr) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    if (*path == 0) {
        Unset();
        return fStatus = B_ENTRY_NOT_FOUND;
    }
    return SetToAbsolute(absolute_path(path), traverse);
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
    if (ref == nullptr) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    std::string path = ref->Path();
    if (path.empty()) {
        Unset();
        return fStatus = B_ENTRY_NOT_FOUND;
    }
    return SetToAbsolute(absolute_path(path), traverse);
}

// Works on a local string, so absolute may refer to this object's own fPath. Any failure unsets
// the entry and keeps the error in fStatus.
status_t BEntry::SetToAbsolute(const std::string& absolute, bool traverse)
{
    std::string path;
    status_t status = normalize_entry(absolute, &path);
    if (status == B_OK && traverse)
        status = traverse_links(&path);
    if (status != B_OK) {
        Unset();
        return fStatus = status;
    }
    fPath = path;
    return fStatus = B_OK;
}

void BEntry::Unset()
{
    fPath.clear();
    fStatus = B_NO_INIT;
}

// A link whose target is gone still exists here, since the link itself is examined.
bool BEntry::Exists() const
{
    mode_t mode;
    return fStatus == B_OK && lstat_mode(fPath, &mode);
}

bool BEntry::IsFile() const
{
    mode_t mode;
    return fStatus == B_OK && lstat_mode(fPath, &mode) && S_ISREG(mode);
}

bool BEntry::IsDirectory() const
{
    mode_t mode;
    return fStatus == B_OK && lstat_mode(fPath, &mode) && S_ISDIR(mode);
}

bool BEntry::IsSymLink() const
{
    mode_t mode;
    return fStatus == B_OK && lstat_mode(fPath, &mode) && S_ISLNK(mode);
}

status_t BEntry::GetRef(entry_ref* ref) const
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    // The root cannot be split into parent and leaf, so it gets a pair of its own that
    // entry_ref::Path understands.
    if (fPath == "/") {
        ref->directory = "/";
        ref->name = ".";
    } else {
        ref->directory = parent_of(fPath);
        ref->name = leaf_of(fPath);
    }
    return B_OK;
}

status_t BEntry::GetPath(BPath* path) const
{
    if (path == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    return path->SetTo(fPath.c_str());
}

status_t BEntry::GetParent(BEntry* entry) const
{
    if (entry == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    if (fPath == "/")
        return B_ENTRY_NOT_FOUND;
    // Copy first: entry may be this very object.
    std::string parent = parent_of(fPath);
    return entry->SetToAbsolute(parent, false);
}

// buffer must hold B_FILE_NAME_LENGTH bytes however short the name is, because strncpy fills the
// rest with zeros. Longer names are cut off.
status_t BEntry::GetName(char* buffer) const
{
    if (buffer == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    std::string leaf = leaf_of(fPath);
    if (leaf.empty())
        leaf = "/";
    std::strncpy(buffer, leaf.c_str(), B_FILE_NAME_LENGTH - 1);
    buffer[B_FILE_NAME_LENGTH - 1] = 0;
    return B_OK;
}

// Compares status and path, not files: two entries that failed alike are equal, two hard links to
// one file are not.
bool BEntry::operator==(const BEntry& other) const
{
    return fStatus == other.fStatus && fPath == other.fPath;
}

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
    if (path == nullptr || ref == nullptr)
        return B_BAD_VALUE;
    // Links are not followed, so the ref of a link names the link. ref stays untouched if the path
    // cannot be used.
    BEntry entry(path);
    status_t status = entry.InitCheck();
    if (status != B_OK)
        return status;
    return entry.GetRef(ref);
}
