#pragma once
// Reads a folder for a file panel on a thread of its own, so that a folder
// of a hundred thousand names, or one on a server that stopped answering,
// never holds up the panel's window.
//
// The reader tells its target how far it got (kReadProgress, at most ten
// times a second) and that it is done (kReadDone); both carry the
// "generation" the read was started with, so a window that moved on can
// tell an old read's news from the current one's. A read that is no longer
// wanted is cancelled and ends by itself; nothing waits for it.

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Messenger.h"

namespace kit_private
{

enum : uint32 {
    kReadProgress = '_FRP',
    kReadDone = '_FRD',
};

struct PanelEntry {
    // The bytes of the name, as the folder holds them.
    std::string name;
    // A folder, or a link that leads to one.
    bool folder = false;
    bool link = false;
    // A link that leads nowhere: `info` is the link's own.
    bool broken = false;
    // Of what the entry leads to.
    struct stat info = {};
};

struct DirectoryRead {
    // Folders first, then by name ignoring the case of ASCII letters.
    static bool Before(const PanelEntry& a, const PanelEntry& b);

    std::atomic<bool> cancelled{false};
    std::atomic<int32> count{0};

    // Filled in before kReadDone is sent, read after it arrives.
    std::mutex lock;
    status_t status = B_OK;
    std::vector<PanelEntry> entries;
    // More entries than a panel lists were there.
    bool truncated = false;
};

// The most entries a panel lists of one folder.
inline constexpr int32 kMaxPanelEntries = 100000;

// Starts reading the folder at the absolute path.
std::shared_ptr<DirectoryRead> start_directory_read(const std::string& path,
                                                    const BMessenger& target, int32 generation);

} // namespace kit_private
