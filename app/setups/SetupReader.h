#pragma once
// Reads a set-up from the text of its file. Nothing in the text can make it
// crash, run long or take much memory: depth, counts and sizes are bounded
// before anything is built.

#include <string>
#include <vector>

#include "Setup.h"

// What one file may hold; a text beyond these is refused as damaged.
struct SetupLimits {
    static constexpr size_t kMaxTextBytes = 16 * 1024 * 1024;
    static constexpr int32 kMaxDepth = 32;
    static constexpr size_t kMaxFilters = 256;
    static constexpr size_t kMaxSettings = 4096;
    static constexpr size_t kMaxWindows = 64;
    static constexpr size_t kMaxNameBytes = 1024;
};

// False for a damaged or foreign text, with why in one sentence, and
// `setup` untouched. True for a set-up, with notes on what a newer format
// holds that this version leaves out.
bool read_setup(const std::string& text, Setup* setup, std::string* why,
                std::vector<std::string>* notes);
