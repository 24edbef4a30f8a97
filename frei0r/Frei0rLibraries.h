#pragma once
// Each frei0r library open once, however many instances use it: the first
// instance opens it (f0r_init), the last one closes it (f0r_deinit).

#include <map>
#include <mutex>
#include <string>

class Frei0rLibrary;

class Frei0rLibraries
{
public:
    // The add-on's one registry.
    static Frei0rLibraries& Shared();

    // Null, with the reason in *why, when the library cannot be opened.
    Frei0rLibrary* Acquire(const std::string& path, std::string* why);
    void Release(Frei0rLibrary* library);

private:
    struct Entry {
        Frei0rLibrary* library;
        int users;
    };

    // Opening and closing happen under the lock, so that a library is never
    // opened again while its f0r_deinit still runs.
    std::mutex fLock;
    std::map<std::string, Entry> fOpen;
};
