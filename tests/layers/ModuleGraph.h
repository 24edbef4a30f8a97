#pragma once
// The kit's modules as their includes tie them together, read from the
// sources: which module includes which, and every include that breaks the
// house rules. A module is a folder of the kit; its public headers sit in
// its include/ folder and are named flat, its private ones in private/,
// named "private/X.h" and found through the module's own folder only.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

// Where a module stands: it may include only modules on lower levels.
using ModuleLevels = std::map<std::string, int>;

class ModuleGraph
{
public:
    // Reads every .h and .cpp below each folder of `kitRoot`.
    static ModuleGraph Read(const std::filesystem::path& kitRoot);

    const std::set<std::string>& Modules() const { return fModules; }
    // Module -> the modules it includes.
    const std::map<std::string, std::set<std::string>>& Uses() const { return fUses; }

    // One line per include against the rules or the levels, and per module
    // the levels do not place; empty when the house is in order.
    std::vector<std::string> Problems(const ModuleLevels& levels) const;
    // A loop of modules that include each other ("a -> b -> a"), or empty.
    std::string Cycle() const;

private:
    struct Include {
        std::string from;
        std::string to;
        std::string where; // file:line
        std::string name;
    };

    void ReadFile(const std::filesystem::path& kitRoot, const std::string& module,
                  const std::filesystem::path& file);
    std::set<std::string> fModules;
    // Public header name -> its module.
    std::map<std::string, std::string> fPublic;
    std::map<std::string, std::set<std::string>> fUses;
    std::vector<Include> fIncludes;
    std::vector<std::string> fFaults;
};
