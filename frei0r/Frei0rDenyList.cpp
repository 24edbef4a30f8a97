/*
 * Looks up a library's file name in a fixed table and gives back the finding that keeps it out of
 * the catalogue.
 */
#include "Frei0rDenyList.h"

#include <cstring>

namespace
{

// From tools/frei0r-sweep over Debian's frei0r-plugins 1.8.0.
const Frei0rDenied kDenied[] = {
    {"cairoimagegrid.so", "divides by zero (SIGFPE in draw_grid) at 8x8 with every value at 1"},
    {"curves.so", "divides by zero at 8x8, and with every value at 1 writes past its own "
                  "buffer (updateCsplineMap) at every size"},
    {"flippo.so", "reads outside its frames (SIGSEGV in f0r_update) at 320x240 with random "
                  "values"},
    {"partik0l.so", "writes outside its frame (SIGSEGV in Partik0l::blob) at 8x8"},
    {"test_pat_B.so", "divides by zero (SIGFPE in draw_fu) at 8x8 with random values"},
    {"test_pat_I.so", "overwrites memory that is not its own at 8x8 with every value at 1"},
    {"uvmap.so", "reads outside its frames (SIGSEGV in f0r_update2) at every size"},
};

} // namespace

// Compares the whole file name, case included. The caller passes it without its directory, so an
// entry applies wherever the library is installed. The text returned is a literal, not to be
// freed.
const char* frei0r_denied(const char* leaf)
{
    for (const Frei0rDenied& denied : kDenied)
        if (std::strcmp(denied.leaf, leaf) == 0)
            return denied.finding;
    return nullptr;
}
