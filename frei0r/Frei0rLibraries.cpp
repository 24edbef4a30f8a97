/*
 * Maps each path to one open library and a count of its users; the lock covers the count as well
 * as the map.
 */
#include "Frei0rLibraries.h"

#include "Frei0rLibrary.h"

Frei0rLibraries& Frei0rLibraries::Shared()
{
    static Frei0rLibraries libraries;
    return libraries;
}

Frei0rLibrary* Frei0rLibraries::Acquire(const std::string& path, std::string* why)
{
    std::lock_guard<std::mutex> hold(fLock);
    auto found = fOpen.find(path);
    if (found != fOpen.end()) {
        found->second.users++;
        return found->second.library;
    }
    Frei0rLibrary* library = Frei0rLibrary::Open(path, why);
    // A failed open leaves no entry, so the next Acquire of this path tries again.
    if (library != nullptr)
        fOpen[path] = Entry{library, 1};
    return library;
}

void Frei0rLibraries::Release(Frei0rLibrary* library)
{
    if (library == nullptr)
        return;
    std::lock_guard<std::mutex> hold(fLock);
    auto found = fOpen.find(library->Path());
    // The pointer must match as well as the path before a user is counted off.
    if (found == fOpen.end() || found->second.library != library)
        return;
    if (--found->second.users == 0) {
        fOpen.erase(found);
        delete library;
    }
}
