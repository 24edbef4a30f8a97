/*
 * Lists a folder on a detached thread and hands the result to a window through a shared
 * DirectoryRead. start_directory_read returns that object at once, while read_folder fills a local
 * list, sorts it, stores it under the lock and then sends kReadDone. Progress messages carry just
 * the generation; the number itself is read from the atomic count. Setting cancelled makes the
 * thread stop at its next check.
 */
#include "private/DirectoryReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "ErrnoStatus.h"
#include "Message.h"
#include "OS.h"

namespace kit_private
{

namespace
{

constexpr bigtime_t kProgressEveryUs = 100000;
// How long one try to hand the result over waits for room in the queue.
constexpr bigtime_t kDeliveryTryUs = 100000;

int compare_names(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        int ca = tolower((uint8)a[i]), cb = tolower((uint8)b[i]);
        if (ca != cb)
            return ca - cb;
    }
    // When one name begins with the other, the shorter goes first: "doc" before "docs".
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Names that differ just in case still need a fixed order, so their bytes decide: "A" comes
    // before "a".
    return a.compare(b);
}

// What the entry is: links are followed, and one that leads nowhere is kept
// as itself.
bool describe(int dirFd, const char* name, PanelEntry* entry)
{
    struct stat own;
    if (fstatat(dirFd, name, &own, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    entry->name = name;
    entry->link = S_ISLNK(own.st_mode);
    entry->info = own;
    if (entry->link && fstatat(dirFd, name, &entry->info, 0) != 0) {
        entry->broken = true;
        // The link's own data is put back, since the failed lookup gives nothing to rely on.
        entry->info = own;
    }
    entry->folder = S_ISDIR(entry->info.st_mode);
    return true;
}

void read_folder(const std::string& path, DirectoryRead& read, const BMessenger& target,
                 int32 generation)
{
    std::vector<PanelEntry> entries;
    status_t status = B_OK;
    bool truncated = false;
    DIR* dir = opendir(path.c_str());
    if (!dir) {
        status = status_for_errno(errno);
    } else {
        bigtime_t nextProgress = system_time() + kProgressEveryUs;
        while (!read.cancelled) {
            // readdir returns null both at the end and on an error, and errno alone tells them
            // apart, so it has to be cleared before each call. After an error the entries read so
            // far are still delivered, along with the status.
            errno = 0;
            dirent* d = readdir(dir);
            if (!d) {
                if (errno != 0)
                    status = status_for_errno(errno);
                break;
            }
            if (strcmp(d->d_name, ".") == 0 || strcmp(d->d_name, "..") == 0)
                continue;
            // Checked with a further entry in hand, so a folder of exactly kMaxPanelEntries is not
            // marked as truncated. The entries kept are the first in the folder's own order; they
            // are sorted afterwards.
            if (int32(entries.size()) == kMaxPanelEntries) {
                truncated = true;
                break;
            }
            // An entry that went away meanwhile is not listed.
            PanelEntry entry;
            if (describe(dirfd(dir), d->d_name, &entry))
                entries.push_back(std::move(entry));
            read.count = int32(entries.size());
            if (system_time() >= nextProgress) {
                nextProgress = system_time() + kProgressEveryUs;
                BMessage progress(kReadProgress);
                progress.AddInt32("generation", generation);
                // With a timeout of 0 a full queue does not hold up the reading. A lost report
                // does no harm, as the next one leads to a newer count.
                target.SendMessage(&progress, (BHandler*)nullptr, 0);
            }
        }
        closedir(dir);
    }
    // A cancelled read ends without kReadDone, and its entries are dropped unsorted.
    if (read.cancelled)
        return;
    std::sort(entries.begin(), entries.end(), DirectoryRead::Before);
    {
        // The result has to be in place before kReadDone goes out, because the receiver takes it
        // as soon as the message arrives.
        std::lock_guard<std::mutex> lock(read.lock);
        read.status = status;
        read.entries = std::move(entries);
        read.truncated = truncated;
    }
    BMessage done(kReadDone);
    done.AddInt32("generation", generation);
    // A full queue waits; a window that went away or moved on ends the try.
    while (!read.cancelled &&
           target.SendMessage(&done, (BHandler*)nullptr, kDeliveryTryUs) == B_TIMED_OUT) {
    }
}

} // namespace

bool DirectoryRead::Before(const PanelEntry& a, const PanelEntry& b)
{
    if (a.folder != b.folder)
        return a.folder;
    return compare_names(a.name, b.name) < 0;
}

std::shared_ptr<DirectoryRead> start_directory_read(const std::string& path,
                                                    const BMessenger& target, int32 generation)
{
    auto read = std::make_shared<DirectoryRead>();
    // The thread owns a share of the read and copies of the path and the messenger, so the caller
    // may drop its own share while the thread still runs.
    std::thread([read, path, target, generation] {
        read_folder(path, *read, target, generation);
    }).detach();
    return read;
}

} // namespace kit_private
