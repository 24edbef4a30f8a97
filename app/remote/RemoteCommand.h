#pragma once
// One request to the remote control: an OSC address and its arguments, as
// a datagram brought it or a key stood for it.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// An argument of a type no address takes (a blob, a double, a time tag):
// it is kept so that the sender hears why its message was refused.
struct UnsupportedArgument {
    char tag;
};

using RemoteArgument = std::variant<int32_t, float, std::string, UnsupportedArgument>;

struct RemoteCommand {
    std::string path;
    std::vector<RemoteArgument> arguments;
    // When it was asked (system_time), for a tap; 0 for when it is done.
    int64_t whenUs = 0;
};

// The OSC type tags of the arguments ("ifs" for an int, a float and a string).
std::string remote_type_tags(const RemoteCommand& command);
