#pragma once
// The frei0r effects installed on the system, found where frei0r's own
// convention says: the directories of FREI0R_PATH when it is set (it
// replaces the others), otherwise ~/.frei0r-1/lib, /usr/local/lib/frei0r-1,
// /usr/lib/frei0r-1 and the multiarch directory, in that order of
// precedence; libraries sit in them or in one level of vendor directories.

#include <string>
#include <vector>

#include "Frei0rEffectInfo.h"

class Frei0rCatalogue
{
public:
    static std::vector<std::string> SearchPath();

    // Every effect the bridge can offer, sorted by display name. An effect
    // whose name an earlier directory already gave is overridden; a library
    // that cannot be used, three-input mixers and the denied libraries are
    // left out, each with one line on standard error. withDenied keeps the
    // denied ones (for the sweep tool).
    static std::vector<Frei0rEffectInfo> Scan(const std::vector<std::string>& directories,
                                              bool withDenied = false);
};
