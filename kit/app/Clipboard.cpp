/*
 * Gives each clipboard name one shared state, with a working message and a committed one behind a
 * lock. The outermost Lock copies the committed message into the working one, callers edit that
 * through Data, and Commit copies it back. The clipboard named "system" also exchanges its plain
 * text with the installed system clipboard, reading on Lock and writing on Commit.
 */
#include "Clipboard.h"

#include <map>
#include <mutex>
#include <string>

#include "Locker.h"
#include "SystemClipboard.h"
#include "TypeConstants.h"

namespace kit_private
{

// What every BClipboard of one name shares.
struct ClipboardShared {
    explicit ClipboardShared(const std::string& name) : name(name), system(name == "system") {}

    std::string name;
    bool system;
    BLocker lock;
    // Guarded by lock.
    BMessage data;
    BMessage committed;
};

namespace
{

constexpr const char* kTextField = "text/plain";

// Guards the installed system clipboard and every call on it.
std::mutex sSystemLock;
// Not owned. While it is null, the "system" clipboard works within this process only.
SystemClipboard* sSystem = nullptr;

std::mutex sRegistryLock;

std::map<std::string, std::weak_ptr<ClipboardShared>>& registry()
{
    // Built on first use, because the static clipboard below registers itself during static
    // initialisation.
    static std::map<std::string, std::weak_ptr<ClipboardShared>> clipboards;
    return clipboards;
}

std::shared_ptr<ClipboardShared> shared_for(const std::string& name)
{
    std::lock_guard<std::mutex> lock(sRegistryLock);
    // The registry holds weak references, so the contents go with the last BClipboard of that
    // name, and a later one starts empty.
    std::weak_ptr<ClipboardShared>& slot = registry()[name];
    std::shared_ptr<ClipboardShared> shared = slot.lock();
    if (!shared) {
        shared = std::make_shared<ClipboardShared>(name);
        slot = shared;
    }
    return shared;
}

std::string text_of(const BMessage& message)
{
    const void* data = nullptr;
    ssize_t size = 0;
    if (message.FindData(kTextField, B_MIME_TYPE, &data, &size) != B_OK)
        return std::string();
    return std::string(static_cast<const char*>(data), size_t(size));
}

// Takes what another program copied since our last commit, if anything.
void read_system(ClipboardShared& shared)
{
    std::string text;
    {
        std::lock_guard<std::mutex> lock(sSystemLock);
        if (!sSystem || !sSystem->ReadClipboardText(&text))
            return;
    }
    // Our own text coming back keeps the rest of what we committed with it.
    if (text == text_of(shared.committed))
        return;
    // Foreign text replaces all that was committed, other fields included; empty text leaves the
    // clipboard empty.
    shared.committed.MakeEmpty();
    if (!text.empty())
        shared.committed.AddData(kTextField, B_MIME_TYPE, text.data(), ssize_t(text.size()));
}

void write_system(const BMessage& message)
{
    std::lock_guard<std::mutex> lock(sSystemLock);
    if (sSystem)
        sSystem->WriteClipboardText(text_of(message));
}

} // namespace

void set_system_clipboard(SystemClipboard* clipboard)
{
    std::lock_guard<std::mutex> lock(sSystemLock);
    sSystem = clipboard;
}

} // namespace kit_private

using kit_private::ClipboardShared;

namespace
{

BClipboard sSystemClipboard("system");

} // namespace

BClipboard* be_clipboard = &sSystemClipboard;

BClipboard::BClipboard(const char* name) : fShared(kit_private::shared_for(name ? name : "")) {}

BClipboard::~BClipboard() = default;

const char* BClipboard::Name() const
{
    return fShared->name.c_str();
}

bool BClipboard::Lock()
{
    if (!fShared->lock.Lock())
        return false;
    // Only the outermost lock refreshes the data. Doing so on a nested one would discard the
    // holder's uncommitted edits.
    if (fShared->lock.CountLocks() > 1)
        return true;
    // What was changed and not committed is gone, as if never written.
    if (fShared->system)
        kit_private::read_system(*fShared);
    fShared->data = fShared->committed;
    return true;
}

void BClipboard::Unlock()
{
    fShared->lock.Unlock();
}

bool BClipboard::IsLocked() const
{
    return fShared->lock.IsLocked();
}

status_t BClipboard::Clear()
{
    if (!IsLocked())
        return B_NOT_ALLOWED;
    fShared->data.MakeEmpty();
    return B_OK;
}

status_t BClipboard::Commit()
{
    if (!IsLocked())
        return B_NOT_ALLOWED;
    // All fields are kept for this process, but only the plain text goes on to the system.
    fShared->committed = fShared->data;
    if (fShared->system)
        kit_private::write_system(fShared->committed);
    return B_OK;
}

status_t BClipboard::Revert()
{
    if (!IsLocked())
        return B_NOT_ALLOWED;
    fShared->data = fShared->committed;
    return B_OK;
}

// Points into the shared message, so edits take effect in place, and the pointer must not be used
// after Unlock.
BMessage* BClipboard::Data() const
{
    return IsLocked() ? &fShared->data : nullptr;
}
