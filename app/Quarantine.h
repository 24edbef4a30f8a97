#pragma once
// The plug-ins left out of the catalogue because they faulted or hung, or
// the program died inside one, remembered between runs in a small text file
// in the configuration folder until the performer brings them back. A
// plug-in is known by its library's file name, its position in the table and
// its display name, so a library replaced by one whose table differs there
// is not held to the old one's record.
//
// One plug-in a line: library, index, name and why, between tabs, with "\\",
// "\t" and "\n" standing for a backslash, a tab and a line break. The file is
// replaced whole (written beside, then renamed over it), so that a program
// that dies while writing it leaves the previous one.

#include <mutex>
#include <string>
#include <vector>

#include <SupportDefs.h>

class Quarantine
{
public:
    struct Entry {
        std::string library;
        int32 index;
        std::string name;
        std::string why;
    };

    // Reads the file at path; with an empty path nothing outlives the run.
    explicit Quarantine(const std::string& path);

    // Safe from any thread.
    bool Holds(const std::string& library, int32 index, const std::string& name) const;
    // A plug-in held already keeps its first reason. Writes the file.
    void Add(const Entry& entry);
    // False when it was not held. Writes the file.
    bool Remove(const std::string& library, int32 index, const std::string& name);
    std::vector<Entry> Entries() const;

private:
    void Read();
    void Write() const;
    std::vector<Entry>::const_iterator Find(const std::string& library, int32 index,
                                            const std::string& name) const;

    const std::string fPath;
    mutable std::mutex fLock;
    std::vector<Entry> fEntries;
};
