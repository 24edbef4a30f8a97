/*
 * Formats path and message as a single newline-ended line on stderr.
 */
#include "Frei0rReport.h"

#include <cstdio>

void frei0r_report(const std::string& path, const std::string& what)
{
    std::fprintf(stderr, "frei0r: %s: %s\n", path.c_str(), what.c_str());
}
