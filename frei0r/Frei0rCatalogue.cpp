/*
 * Walks the search directories in order of precedence, opens the libraries found there just long
 * enough to copy their info records, and returns the usable effects sorted for display. Scan
 * remembers which path first gave each name, so the order of the directories decides which of two
 * effects with one name is offered. A directory that cannot be opened yields no libraries and does
 * not stop the scan.
 */
#include "Frei0rCatalogue.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "Frei0rDenyList.h"
#include "Frei0rLibraries.h"
#include "Frei0rLibrary.h"
#include "Frei0rReport.h"

namespace fs = std::filesystem;

namespace
{

bool is_library(const fs::directory_entry& entry)
{
    std::error_code error;
    return entry.path().extension() == ".so" && entry.is_regular_file(error);
}

// The libraries of one directory and of its vendor directories, in path order.
std::vector<fs::path> libraries_in(const std::string& directory)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        if (is_library(entry)) {
            found.push_back(entry.path());
        } else if (entry.is_directory(error)) {
            std::error_code inner;
            for (const fs::directory_entry& vendor : fs::directory_iterator(entry.path(), inner))
                if (is_library(vendor))
                    found.push_back(vendor.path());
        }
    }
    // Directory iteration has no defined order. Sorting makes the winner among equally named
    // effects of one directory the same on every run.
    std::sort(found.begin(), found.end());
    return found;
}

// Lowers ASCII letters only, whatever the locale; the other bytes of UTF-8 text stay as they are.
std::string folded(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return result;
}

// Case is ignored at first and then breaks ties, so names that differ only in case still have a
// fixed order.
bool by_display_name(const Frei0rEffectInfo& a, const Frei0rEffectInfo& b)
{
    const std::string fa = folded(a.name), fb = folded(b.name);
    if (fa != fb)
        return fa < fb;
    if (a.name != b.name)
        return a.name < b.name;
    return a.path < b.path;
}

} // namespace

std::vector<std::string> Frei0rCatalogue::SearchPath()
{
    std::vector<std::string> directories;
    const char* variable = std::getenv("FREI0R_PATH");
    if (variable != nullptr && variable[0] != 0) {
        std::string list = variable;
        size_t start = 0;
        // For "/a::/b" the pieces start at 0, 3 and 4, and the empty one at 3 is skipped. The last
        // piece ends at the list's size, 6, so start becomes 7 and the loop stops.
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            if (end > start)
                directories.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        return directories;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != 0)
        directories.push_back(std::string(home) + "/.frei0r-1/lib");
    directories.push_back("/usr/local/lib/frei0r-1");
    directories.push_back("/usr/lib/frei0r-1");
#ifdef TC_MULTIARCH
    directories.push_back("/usr/lib/" TC_MULTIARCH "/frei0r-1");
#endif
    return directories;
}

std::vector<Frei0rEffectInfo> Frei0rCatalogue::Scan(const std::vector<std::string>& directories,
                                                    bool withDenied)
{
    std::vector<Frei0rEffectInfo> effects;
    std::map<std::string, std::string> pathOfName;
    std::set<fs::path> seen;
    for (const std::string& directory : directories) {
        for (const fs::path& file : libraries_in(directory)) {
            std::error_code error;
            const fs::path real = fs::canonical(file, error);
            // A file reached twice through links counts once, under the first path met. A path
            // that cannot be resolved stands for itself.
            if (!seen.insert(error ? file : real).second)
                continue;
            const std::string path = file.string();
            // Asked before Acquire, because opening a library already runs its code.
            const char* finding = frei0r_denied(file.filename().c_str());
            if (finding != nullptr && !withDenied) {
                frei0r_report(path, std::string("left out: ") + finding);
                continue;
            }
            std::string why;
            Frei0rLibrary* library = Frei0rLibraries::Shared().Acquire(path, &why);
            if (library == nullptr) {
                frei0r_report(path, "left out: " + why);
                continue;
            }
            Frei0rEffectInfo info;
            const bool believable = library->ReadInfo(&info, &why);
            // Released whether or not the info was believable; info and why hold their own text,
            // so both can be used afterwards.
            Frei0rLibraries::Shared().Release(library);
            if (!believable) {
                frei0r_report(path, "left out: " + why);
            } else if (info.type == F0R_PLUGIN_TYPE_MIXER3) {
                frei0r_report(path, "left out: \"" + info.name +
                                        "\" mixes three inputs; there is no slot for it");
            } else if (pathOfName.count(info.name) != 0) {
                frei0r_report(path,
                              "\"" + info.name + "\" is overridden by " + pathOfName[info.name]);
            } else {
                // Only an effect that is taken claims its name, so a library rejected in an
                // earlier directory does not hide a usable one in a later directory.
                pathOfName[info.name] = path;
                effects.push_back(std::move(info));
            }
        }
    }
    std::sort(effects.begin(), effects.end(), by_display_name);
    return effects;
}
