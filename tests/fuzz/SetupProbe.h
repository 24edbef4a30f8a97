#pragma once
// Reads bytes as a set-up file the way the program opens one, and writes
// down what breaks a promise: reading either refuses with a reason or gives
// a set-up that writes and reads back as itself, and every value it holds is
// either refused with a reason or carried in a message and read back. The
// set-up fuzz target and its replay test share it, and the seeds both start from.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz
{

std::vector<std::string> ProbeSetupText(const uint8_t* data, size_t size);

struct SetupSeed {
    std::string name;
    std::string text;
};

// Set-ups of every slot, every kind of value, files and nested messages.
std::vector<SetupSeed> SetupSeeds();

} // namespace fuzz
