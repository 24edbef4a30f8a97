/*
 * Keeps an absolute path as text together with a status. The SetTo overloads for directories,
 * entries and refs check their argument and reduce it to a string for the first overload, which
 * joins, makes absolute and normalises where needed. A SetTo that fails leaves the object unset
 * with the error in fStatus, and Path and Leaf then return null.
 */
#include "Path.h"

#include <cstring>

#include "Directory.h"
#include "Entry.h"
#include "private/PathUtil.h"

using namespace kit_private;

BPath::BPath() : fStatus(B_NO_INIT) {}

BPath::BPath(const BPath& other) = default;

BPath::BPath(const char* dir, const char* leaf, bool normalize) : fStatus(B_NO_INIT)
{
    SetTo(dir, leaf, normalize);
}

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize) : fStatus(B_NO_INIT)
{
    SetTo(dir, leaf, normalize);
}

BPath::BPath(const BEntry* entry) : fStatus(B_NO_INIT)
{
    SetTo(entry);
}

BPath::BPath(const entry_ref* ref) : fStatus(B_NO_INIT)
{
    SetTo(ref);
}

BPath::~BPath() = default;

status_t BPath::InitCheck() const
{
    return fStatus;
}

// leaf is joined below path, so an absolute leaf is refused; a null leaf means path alone.
status_t BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
    if (path == nullptr || *path == 0 || (leaf != nullptr && leaf[0] == '/')) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    std::string full = absolute_path(leaf != nullptr ? join_path(path, leaf) : path);
    // A path with ".." in it is normalised even if the caller did not ask for it.
    if (normalize || has_dot_dot(full)) {
        std::string normalized;
        status_t status = normalize_entry(full, &normalized);
        if (status != B_OK) {
            Unset();
            return fStatus = status;
        }
        full = normalized;
    }
    fPath = full;
    return fStatus = B_OK;
}

status_t BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize)
{
    BEntry entry;
    // Whatever is wrong with dir is reported as B_BAD_VALUE, unlike the overload for entries,
    // which passes on the status of GetRef.
    if (dir == nullptr || dir->GetEntry(&entry) != B_OK) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    BPath directory(&entry);
    return SetTo(directory.Path(), leaf, normalize);
}

status_t BPath::SetTo(const BEntry* entry)
{
    if (entry == nullptr) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    entry_ref ref;
    status_t status = entry->GetRef(&ref);
    if (status != B_OK) {
        Unset();
        return fStatus = status;
    }
    return SetTo(&ref);
}

status_t BPath::SetTo(const entry_ref* ref)
{
    if (ref == nullptr || ref->Path().empty()) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    // The temporary string lives until SetTo returns, so the pointer stays valid throughout the
    // call.
    return SetTo(ref->Path().c_str());
}

// Appending nothing succeeds and changes nothing. The arguments refused here leave the path as it
// was, but a failure inside SetTo unsets it.
status_t BPath::Append(const char* path, bool normalize)
{
    if (fStatus != B_OK)
        return B_BAD_VALUE;
    if (path == nullptr || *path == 0)
        return B_OK;
    if (path[0] == '/')
        return B_BAD_VALUE;
    // A copy, so the text passed to SetTo does not depend on fPath, which SetTo replaces or
    // clears.
    std::string current = fPath;
    return SetTo(current.c_str(), path, normalize);
}

void BPath::Unset()
{
    fPath.clear();
    fStatus = B_NO_INIT;
}

// The pointer belongs to this object and holds only until the path is changed or destroyed.
const char* BPath::Path() const
{
    return fStatus == B_OK ? fPath.c_str() : nullptr;
}

const char* BPath::Leaf() const
{
    if (fStatus != B_OK)
        return nullptr;
    size_t slash = fPath.rfind('/');
    // Stored paths are absolute, so a slash is there to find. In "/tmp/a" it is at 4 and the leaf
    // starts at 5; "/" gives an empty string, not null.
    return fPath.c_str() + slash + 1;
}

status_t BPath::GetParent(BPath* path) const
{
    if (path == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    if (fPath == "/")
        return B_ENTRY_NOT_FOUND;
    // A string of its own, so path may be this very object.
    std::string parent = parent_of(fPath);
    return path->SetTo(parent.c_str());
}

BPath& BPath::operator=(const BPath& other) = default;

// The status of SetTo is not returned here; callers find it with InitCheck.
BPath& BPath::operator=(const char* path)
{
    SetTo(path);
    return *this;
}

bool BPath::operator==(const BPath& other) const
{
    return fStatus == other.fStatus && fPath == other.fPath;
}

bool BPath::operator==(const char* path) const
{
    // An uninitialised path equals null and nothing else. Otherwise the text is compared as given,
    // without normalising it, so "/tmp/" does not match "/tmp".
    if (fStatus != B_OK || path == nullptr)
        return fStatus != B_OK && path == nullptr;
    return fPath == path;
}
