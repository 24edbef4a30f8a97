#pragma once
// Reads bytes as a flattened message the way the program's listener reads a
// request from another process, and writes down what breaks a promise:
// reading must fail cleanly or give a message that flattens back to exactly
// the same bytes, whose specifiers can be walked. The message fuzz target and
// its replay test share it, and the seeds both start from.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz
{

std::vector<std::string> ProbeMessageBytes(const uint8_t* data, size_t size);

struct MessageSeed {
    std::string name;
    std::string bytes;
};

// Flattened messages of every field type, with specifiers and nesting.
std::vector<MessageSeed> MessageSeeds();

} // namespace fuzz
