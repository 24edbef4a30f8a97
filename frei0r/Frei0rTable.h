#pragma once
// The add-on's descriptor table: one row per frei0r effect the catalogue
// finds, in its order (by display name), built on the first call. The
// add-on is linked to stay loaded once it has been loaded, so the table is
// built once per run and a row's index means the same effect for as long
// as the program's catalogue does.

#include <cstddef>

#include "TCPlugin.h"

class Frei0rTable
{
public:
    // Rows beyond this many effects are left out (said on standard error).
    static constexpr size_t kMaxRows = 1024;

    static tc_plugin** Rows();
    // The instantiate function of row `row`.
    static void* Instantiate(size_t row, void* argument);
};
