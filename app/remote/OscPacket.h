#pragma once
// Reads an OSC datagram: one message, or a bundle of messages and bundles.
// Anything that is not well formed is refused whole, with the reason.

#include <cstddef>
#include <string>
#include <vector>

#include "RemoteCommand.h"

struct OscPacket {
    std::vector<RemoteCommand> commands;
    // Empty when the whole datagram was read.
    std::string error;
};

// Bundles may nest this deep; a datagram of nested headers alone cannot
// recurse without end.
constexpr int kOscBundleDepth = 8;

// Int32, float and string arguments are read; other types are kept as
// unsupported, which no address accepts.
OscPacket read_osc_packet(const void* data, size_t size);

// The datagram for one message; empty if it cannot be written.
std::vector<char> write_osc_message(const RemoteCommand& command);
