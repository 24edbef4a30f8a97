#pragma once
// frei0r libraries left out of the catalogue because they crash or read or
// write outside their frames when run through the bridge, each with what
// the sweep tool found (docs/frei0r-sweep.md has the whole table).

struct Frei0rDenied {
    const char* leaf;    // the library's file name
    const char* finding; // what the sweep saw
};

// The finding for a library's file name, or null when it is not denied.
const char* frei0r_denied(const char* leaf);
