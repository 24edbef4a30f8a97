/*
 * Finds out which module includes which by matching source lines against a pattern, without
 * preprocessing, so an include inside a disabled #if counts too. Read() first gathers the module
 * folders, then the public header names, and only then the sources, because ReadFile() sorts each
 * include by looking it up in those two tables. Broken naming rules go to fFaults, proper includes
 * across modules to fUses and fIncludes. Problems() adds the level checks to the faults, and
 * Cycle() walks fUses depth first.
 */
#include "ModuleGraph.h"

#include <fstream>
#include <functional>
#include <regex>

namespace fs = std::filesystem;

ModuleGraph ModuleGraph::Read(const fs::path& kitRoot)
{
    ModuleGraph graph;
    for (const fs::directory_entry& entry : fs::directory_iterator(kitRoot))
        if (entry.is_directory())
            graph.fModules.insert(entry.path().filename().string());
    for (const std::string& module : graph.fModules) {
        // Iterating over a folder that does not exist would throw, and a module need not have
        // public headers.
        if (!fs::is_directory(kitRoot / module / "include"))
            continue;
        for (const fs::directory_entry& entry :
             fs::directory_iterator(kitRoot / module / "include")) {
            std::string name = entry.path().filename().string();
            // emplace keeps the first owner. Modules come in sorted order, so a High.h in both
            // high and low stays with high and is reported as "both high and low".
            auto [it, added] = graph.fPublic.emplace(name, module);
            if (!added)
                graph.fFaults.push_back("\"" + name + "\" is a public name of both " + it->second +
                                        " and " + module);
        }
    }
    for (const std::string& module : graph.fModules)
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(kitRoot / module)) {
            std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
                graph.ReadFile(kitRoot, module, entry.path());
        }
    return graph;
}

void ModuleGraph::ReadFile(const fs::path& kitRoot, const std::string& module, const fs::path& file)
{
    static const std::regex kInclude(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        std::smatch match;
        if (!std::regex_search(line, match, kInclude))
            continue;
        const std::string name = match[1];
        const std::string where =
            fs::relative(file, kitRoot).string() + ":" + std::to_string(number);
        // Without a slash find() gives npos and `first` is the whole name: "private/X.h" yields
        // "private", "Low.h" yields "Low.h".
        const std::string first = name.substr(0, name.find('/'));
        const bool isPublic = fs::relative(file, kitRoot / module).begin()->string() == "include";
        // The first rule that matches decides, so order matters. This one precedes the lookup
        // beside the file, where "../high/private/Secret.h" would be found on disk and accepted.
        if (name.find("..") != std::string::npos) {
            fFaults.push_back(where + " reaches out of its folder with \"" + name + "\"");
        } else if (isPublic && first == "private") {
            fFaults.push_back(where + " is a public header and includes the private \"" + name +
                              "\"");
        } else if (fs::exists(file.parent_path() / name)) {
            // A header beside the including file wins over a public header of the same name in
            // another module, and makes no tie.
            continue;
        } else if (first == "private") {
            // Looked up from the module's folder, not the file's: low/Other.cpp naming
            // "private/Secret.h" needs low/private/Secret.h.
            if (!fs::exists(kitRoot / module / name))
                fFaults.push_back(where + " names \"" + name + "\", which " + module +
                                  " does not have: private headers are its own module's");
        } else if (name.find('/') != std::string::npos && fModules.count(first)) {
            fFaults.push_back(where + " names the folder of module " + first + " (\"" + name +
                              "\"): public headers are named flat");
        } else if (auto owner = fPublic.find(name);
                   owner != fPublic.end() && owner->second != module) {
            // Names that no module owns, such as <vector>, and the module's own public headers are
            // not recorded. fUses holds one edge per pair of modules for Cycle(), fIncludes every
            // place for Problems().
            fUses[module].insert(owner->second);
            fIncludes.push_back({module, owner->second, where, name});
        }
    }
}

std::vector<std::string> ModuleGraph::Problems(const ModuleLevels& levels) const
{
    std::vector<std::string> problems = fFaults;
    for (const std::string& module : fModules)
        if (!levels.count(module))
            problems.push_back("module " + module + " has no place in the layers");
    for (const Include& include : fIncludes) {
        // A module without a level was reported once above, so its includes are not judged here.
        // Equal levels are a problem too: two modules both on level 2 may not include each other.
        auto from = levels.find(include.from), to = levels.find(include.to);
        if (from != levels.end() && to != levels.end() && to->second >= from->second)
            problems.push_back(include.where + ": " + include.from + " includes \"" + include.name +
                               "\" of " + include.to + ", which is not below it");
    }
    return problems;
}

std::string ModuleGraph::Cycle() const
{
    std::map<std::string, int> state; // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path;
    std::string cycle;
    // A std::function, because the lambda calls itself by name. It returns true as soon as a loop
    // is found, which ends the whole search.
    std::function<bool(const std::string&)> visit = [&](const std::string& module) {
        state[module] = 1;
        path.push_back(module);
        auto uses = fUses.find(module);
        if (uses != fUses.end())
            for (const std::string& next : uses->second) {
                // A module still on the path closes a loop. Modules before it only led there and
                // are left out: with the path a, b, c and c using b, the result is "b -> c -> b".
                if (state[next] == 1) {
                    auto start = std::find(path.begin(), path.end(), next);
                    for (auto it = start; it != path.end(); ++it)
                        cycle += *it + " -> ";
                    cycle += next;
                    return true;
                }
                if (state[next] == 0 && visit(next))
                    return true;
            }
        // No loop can be reached from here, so the module leaves the path and, marked done, is not
        // walked again.
        path.pop_back();
        state[module] = 2;
        return false;
    };
    // The sorted order makes the answer repeatable: if high and low include each other, the walk
    // starts at high and gives "high -> low -> high".
    for (const std::string& module : fModules)
        if (state[module] == 0 && visit(module))
            break;
    return cycle;
}
