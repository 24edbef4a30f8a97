/*
 * Keeps the list of left-out plug-ins in memory and mirrors it to a text file. The constructor
 * reads the file once; after that each change rewrites it whole while the lock is held, so lookups
 * are answered from memory and two writers cannot mix their output. Lines that do not parse are
 * skipped on reading, and so vanish at the next write.
 */
#include "Quarantine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

// The leading # makes Read skip this line.
const char* const kHeading =
    "# Plug-ins Tapioca Circus leaves out: library, index, name, why (tab-separated)";

std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Undoes escaped: a backslash followed by t becomes a tab, by n a line break, and by anything else
// that character itself. A lone backslash at the very end is kept as it is.
std::string unescaped(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    }
    return out;
}

// Splits on the raw tabs first and unescapes afterwards, so a tab inside a name, stored as a
// backslash and t, cannot be taken for a separator.
std::vector<std::string> fields_of(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(unescaped(field));
    return fields;
}

} // namespace

Quarantine::Quarantine(const std::string& path) : fPath(path)
{
    Read();
}

// Takes no lock itself, because its callers hold fLock already and the mutex is not recursive. The
// iterator is good only while that lock is held.
std::vector<Quarantine::Entry>::const_iterator
Quarantine::Find(const std::string& library, int32 index, const std::string& name) const
{
    for (auto it = fEntries.begin(); it != fEntries.end(); ++it)
        if (it->library == library && it->index == index && it->name == name)
            return it;
    return fEntries.end();
}

bool Quarantine::Holds(const std::string& library, int32 index, const std::string& name) const
{
    std::lock_guard<std::mutex> guard(fLock);
    return Find(library, index, name) != fEntries.end();
}

void Quarantine::Add(const Entry& entry)
{
    std::lock_guard<std::mutex> guard(fLock);
    if (Find(entry.library, entry.index, entry.name) != fEntries.end())
        return;
    fEntries.push_back(entry);
    Write();
}

bool Quarantine::Remove(const std::string& library, int32 index, const std::string& name)
{
    std::lock_guard<std::mutex> guard(fLock);
    auto found = Find(library, index, name);
    if (found == fEntries.end())
        return false;
    fEntries.erase(found);
    Write();
    return true;
}

std::vector<Quarantine::Entry> Quarantine::Entries() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fEntries;
}

// Runs without the lock, as only the constructor calls it, before another thread can know the
// object.
void Quarantine::Read()
{
    if (fPath.empty())
        return;
    std::ifstream in(fPath);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = fields_of(line);
        if (fields.size() != 4)
            continue;
        char* end = nullptr;
        const long index = strtol(fields[1].c_str(), &end, 10);
        // Refuses a field with no digits, with trailing text such as "12x", or outside 0 to
        // INT32_MAX, so the cast below cannot change the value.
        if (end == fields[1].c_str() || *end != '\0' || index < 0 || index > INT32_MAX)
            continue;
        // Of repeated lines the first wins, as in Add.
        if (Find(fields[0], int32(index), fields[2]) == fEntries.end())
            fEntries.push_back({fields[0], int32(index), fields[2], fields[3]});
    }
}

void Quarantine::Write() const
{
    if (fPath.empty())
        return;
    const std::string beside = fPath + ".new";
    {
        std::ofstream out(beside, std::ios::trunc);
        out << kHeading << "\n";
        for (const Entry& entry : fEntries)
            out << escaped(entry.library) << '\t' << entry.index << '\t' << escaped(entry.name)
                << '\t' << escaped(entry.why) << '\n';
        // Flushing brings out errors still hidden in the buffer before the stream is tested; on
        // failure the return leaves the previous file untouched.
        out.flush();
        if (!out) {
            fprintf(stderr,
                    "TapiocaCircus: the list of plug-ins left out could not be written to %s\n",
                    beside.c_str());
            return;
        }
    }
    std::error_code error;
    // The inner block has closed the stream by now. With an error code the rename reports failure
    // instead of throwing, and the list in memory stays in force.
    std::filesystem::rename(beside, fPath, error);
    if (error)
        fprintf(stderr,
                "TapiocaCircus: the list of plug-ins left out could not be saved as %s: %s\n",
                fPath.c_str(), error.message().c_str());
}
